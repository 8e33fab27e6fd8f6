#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ColourPalette.h"
#include "ParameterControls.h"
#include "ValueDisplayLabel.h"

namespace qlon::gui
{
// The panel of one envelope follower (index 0 or 1): sensitivity, attack and release.
class EnvelopeComponent : public juce::Component
{
public:
    EnvelopeComponent (juce::AudioProcessorValueTreeState& state, int index);
    ~EnvelopeComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Rewrites the value read-outs from the parameters.
    void refresh();

private:
    juce::SharedResourcePointer<ColourPalette> palette;

    juce::Label title;
    juce::Slider sensKnob, attackKnob, releaseKnob;
    juce::Label sensName, attackName, releaseName;
    std::unique_ptr<qlon::gui::ValueDisplayLabel> sensValue, attackValue, releaseValue;
    std::unique_ptr<qlon::gui::SliderAttachment> sensAttachment, attackAttachment, releaseAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeComponent)
};
} // namespace qlon::gui
