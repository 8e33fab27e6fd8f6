/*
 * Parses embedded image bytes into drawables; a null result is returned as is, and recolouring is
 * skipped for it.
 */
#include "EmbeddedImage.h"

namespace qlon::gui
{
std::unique_ptr<juce::Drawable> EmbeddedImage::load() const
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

std::unique_ptr<juce::Drawable> EmbeddedImage::loadRecoloured (juce::Colour from, juce::Colour to) const
{
    auto drawable = load();
    if (drawable != nullptr)
        drawable->replaceColour (from, to);
    return drawable;
}
} // namespace qlon::gui
