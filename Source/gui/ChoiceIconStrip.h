#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

#include "EmbeddedImage.h"

namespace qlon::gui
{
// A choice parameter shown as the icon of its current choice, with a dot on each side
// that has a further choice. The panel draws it under an invisible selector knob.
class ChoiceIconStrip
{
public:
    explicit ChoiceIconStrip (const std::atomic<float>* choiceValue);

    // Appends one icon per image, in choice order, each recoloured from one exact colour.
    void addIcons (std::initializer_list<qlon::gui::EmbeddedImage> images, juce::Colour from, juce::Colour to);

    void draw (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour accent) const;

    // The icon of the current choice, rounded and limited to the icons there are.
    int currentIndex() const;

    std::vector<std::unique_ptr<juce::Drawable>> icons;
    const std::atomic<float>* value;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceIconStrip)
};
} // namespace qlon::gui
