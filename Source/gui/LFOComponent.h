#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ChoiceIconStrip.h"
#include "ColourPalette.h"
#include "ParameterControls.h"
#include "ValueDisplayLabel.h"

namespace qlon::gui
{
// The panel of one LFO (index 0 or 1): waveform, tempo sync, and the free or the
// tempo-synced rate, whichever the sync switch selects, in one place.
class LFOComponent : public juce::Component
{
public:
    LFOComponent (juce::AudioProcessorValueTreeState& state, int index);
    ~LFOComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows the rate knob that the sync switch selects, redraws the waveform icon and
    // rewrites the value read-outs.
    void refresh();

private:
    void setUpSyncButton();
    void showSelectedRateKnob();

    juce::SharedResourcePointer<ColourPalette> palette;

    juce::Label title;
    juce::Slider rateKnob;
    juce::Slider syncedRateKnob;
    juce::Slider waveSelector;
    std::unique_ptr<ChoiceIconStrip> waveIcons;
    juce::DrawableButton syncButton { "sync", juce::DrawableButton::ImageFitted };
    juce::Label rateName;
    std::unique_ptr<qlon::gui::ValueDisplayLabel> rateValue, syncedRateValue;
    std::unique_ptr<qlon::gui::SliderAttachment> rateAttachment, syncedRateAttachment, waveAttachment;
    std::unique_ptr<qlon::gui::ButtonAttachment> syncAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
} // namespace qlon::gui
