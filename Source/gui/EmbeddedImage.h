#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qlon::gui
{
// One SVG compiled into the plug-in (BinaryData), as its data and size.
struct EmbeddedImage
{
    const char* data;
    int size;

    // A fresh drawable of the image; null only if the data is not an image.
    std::unique_ptr<juce::Drawable> load() const;

    // The same, with every fill and stroke of exactly one colour given another.
    std::unique_ptr<juce::Drawable> loadRecoloured (juce::Colour from, juce::Colour to) const;
};
} // namespace qlon::gui
