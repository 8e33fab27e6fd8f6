#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace qlon::gui
{
// The read-out a knob shows over itself while it is dragged. Its text follows the
// parameter (refreshed by the editor's timer), not the slider, so host automation
// during a drag shows too.
class ValueDisplayLabel : public juce::Label,
                          public juce::Slider::Listener
{
public:
    // Zero decimals show the value rounded to a whole number. A text function, when
    // given, turns the value (truncated) into the whole text, without the suffix.
    ValueDisplayLabel (juce::Slider& knob, const std::atomic<float>* value, const juce::String& suffix,
                       const juce::Colour& textColour, int decimals,
                       std::function<juce::String (int)> textFunction);
    ~ValueDisplayLabel() override;

    // Rewrites the text from the parameter; a hidden label does nothing.
    void updateText();

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

private:
    juce::String formatValue (float v) const;

    juce::Slider& slider;
    const std::atomic<float>* value;
    juce::String suffix;
    int decimals;
    std::function<juce::String (int)> textFunction;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueDisplayLabel)
};
} // namespace qlon::gui
