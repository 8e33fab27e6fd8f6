#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ChoiceIconStrip.h"
#include "ColourPalette.h"
#include "ParameterControls.h"
#include "ValueDisplayLabel.h"

namespace qlon::gui
{
// The panel of one delay line (index 0 or 1): time, feedback, damping and level, and
// the source and depth of the modulation of its time and of its feedback.
class DelayComponent : public juce::Component
{
public:
    DelayComponent (juce::AudioProcessorValueTreeState& state, int index);
    ~DelayComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Redraws the source icons and value read-outs from the parameters.
    void refresh();

private:
    juce::SharedResourcePointer<ColourPalette> palette;

    juce::Label title;
    juce::Slider timeKnob, feedKnob, dampKnob, ampKnob;
    juce::Label timeName, feedName, dampName, ampName;
    juce::Slider timeModDepthKnob;
    juce::Slider timeModSourceSelector;
    std::unique_ptr<ChoiceIconStrip> timeModSourceIcons;
    juce::Slider feedModDepthKnob;
    juce::Slider feedModSourceSelector;
    std::unique_ptr<ChoiceIconStrip> feedModSourceIcons;
    std::unique_ptr<qlon::gui::ValueDisplayLabel> timeValue, ampValue;

    std::unique_ptr<qlon::gui::SliderAttachment> timeAttachment, feedAttachment, dampAttachment, ampAttachment;
    std::unique_ptr<qlon::gui::SliderAttachment> timeModDepthAttachment, feedModDepthAttachment;
    std::unique_ptr<qlon::gui::SliderAttachment> timeModSourceAttachment, feedModSourceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayComponent)
};
} // namespace qlon::gui
