#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ChoiceIconStrip.h"
#include "ColourPalette.h"
#include "ParameterControls.h"
#include "ValueDisplayLabel.h"

namespace qlon::gui
{
// The panel of what follows the two delay lines: their routing (mix mode), the
// distortion type and drive, the master level and the dry/wet balance.
class MasterComponent : public juce::Component
{
public:
    explicit MasterComponent (juce::AudioProcessorValueTreeState& state);
    ~MasterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Redraws the mix-mode icon and rewrites the level read-out.
    void refresh();

private:
    juce::SharedResourcePointer<ColourPalette> palette;

    juce::Label title;
    juce::Slider mixSelector;
    std::unique_ptr<ChoiceIconStrip> mixIcons;
    juce::Slider distortionSelector;
    std::unique_ptr<ChoiceIconStrip> distortionIcons;
    juce::Slider driveKnob, ampKnob, dryWetKnob;
    juce::Label driveName, ampName, dryWetName;
    std::unique_ptr<qlon::gui::ValueDisplayLabel> ampValue;
    std::unique_ptr<qlon::gui::SliderAttachment> mixAttachment, distortionAttachment, driveAttachment,
        ampAttachment, dryWetAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterComponent)
};
} // namespace qlon::gui
