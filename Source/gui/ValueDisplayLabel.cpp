/*
 * A knob's drag read-out. The label listens to its slider, appears and comes to the front when a
 * drag starts, and hides when the drag ends. While it is shown, it rewrites its text from the
 * shared atomic value whenever the owner calls updateText.
 */
#include "ValueDisplayLabel.h"

namespace qlon::gui
{
ValueDisplayLabel::ValueDisplayLabel (juce::Slider& knob, const std::atomic<float>* valueToShow,
                                      const juce::String& unitSuffix, const juce::Colour& textColour,
                                      int decimalsShown, std::function<juce::String (int)> valueToText)
    : juce::Label ({}, {}),
      slider (knob),
      value (valueToShow),
      suffix (unitSuffix),
      decimals (decimalsShown),
      textFunction (std::move (valueToText))
{
    setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    setColour (juce::Label::textColourId, textColour);
    setFont (juce::Font (12.0f));
    setJustificationType (juce::Justification::centred);
    // The slider is held by reference and the destructor unregisters from it, so the knob must
    // outlive this label.
    slider.addListener (this);
    // The drag that shows the label must go on reaching the knob underneath.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

ValueDisplayLabel::~ValueDisplayLabel() { slider.removeListener (this); }

void ValueDisplayLabel::updateText()
{
    if (! isVisible())
        return;

    setText (formatValue (value->load()), juce::dontSendNotification);
}

juce::String ValueDisplayLabel::formatValue (float v) const
{
    // The text function gets the value truncated, so 2.7 becomes 2.
    if (textFunction)
        return textFunction ((int) v);

    // With 2 decimals and suffix "ms", 2.7 reads "2.70 ms"; with 0 decimals it reads "3 ms".
    const auto number = decimals == 0 ? juce::String (juce::roundToInt (v)) : juce::String ((double) v, decimals);
    return suffix.isEmpty() ? number : number + " " + suffix;
}

void ValueDisplayLabel::sliderValueChanged (juce::Slider*) {}

void ValueDisplayLabel::sliderDragStarted (juce::Slider*)
{
    setVisible (true);
    toFront (false);
}

void ValueDisplayLabel::sliderDragEnded (juce::Slider*) { setVisible (false); }
} // namespace qlon::gui
