/*
 * Draws a choice parameter as the icon of its current choice. The value is read from the shared
 * atomic at each draw, so the strip changes only when its owner repaints it. addIcons appends
 * icons in choice order. draw centres the chosen icon between the insets and puts a dot on each
 * side that has a further choice.
 */
#include "ChoiceIconStrip.h"

namespace qlon::gui
{
namespace
{
constexpr float iconInset = 16.0f;
constexpr float dotSize = 4.0f;
constexpr float dotGap = 4.0f;
} // namespace

ChoiceIconStrip::ChoiceIconStrip (const std::atomic<float>* choiceValue) : value (choiceValue) {}

void ChoiceIconStrip::addIcons (std::initializer_list<qlon::gui::EmbeddedImage> images, juce::Colour from, juce::Colour to)
{
    for (const auto& image : images)
        icons.push_back (image.loadRecoloured (from, to));
}

int ChoiceIconStrip::currentIndex() const
{
    // For example, with 9 icons a value of 2.6 rounds to 3 and a value of 12 is limited to 8. With
    // no icons the upper limit is held at 0 rather than -1.
    return juce::jlimit (0, juce::jmax (0, (int) icons.size() - 1), juce::roundToInt (value->load()));
}

void ChoiceIconStrip::draw (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour accent) const
{
    if (icons.empty())
        return;

    const auto index = currentIndex();
    const auto iconWidth = juce::jmax (0.0f, bounds.getWidth() - 2.0f * iconInset);
    const juce::Rectangle<float> iconArea (bounds.getX() + iconInset, bounds.getY(), iconWidth,
                                           juce::jmax (0.0f, bounds.getHeight()));

    // An icon that failed to load is null and is skipped, but its dots are still drawn.
    if (auto* icon = icons[(size_t) index].get())
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);

    // Dots beside the icon tell whether there is a previous and a next choice.
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    const auto dotY = bounds.getY() + (bounds.getHeight() - dotSize) / 2.0f;

    if (index > 0)
        g.fillEllipse (iconArea.getX() - dotGap - dotSize, dotY, dotSize, dotSize);

    if (index + 1 < (int) icons.size())
        g.fillEllipse (iconArea.getRight() + dotGap, dotY, dotSize, dotSize);
}
} // namespace qlon::gui
