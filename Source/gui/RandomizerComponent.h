#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ColourPalette.h"
#include "EmbeddedImage.h"

namespace qlon::gui
{
// Four buttons that set groups of parameters to random values: delay line 1, delay
// line 2, the modulation, and all of these with the mix mode. Levels, distortion,
// sensitivities and sync switches are never touched, so a random patch stays usable.
class RandomizerComponent : public juce::Component
{
public:
    explicit RandomizerComponent (juce::AudioProcessorValueTreeState& state);
    ~RandomizerComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void setUpButton (juce::DrawableButton& button, const juce::String& title,
                      qlon::gui::EmbeddedImage image, juce::Colour accent);
    void randomize (const std::vector<int>& targets);
    void randomizeParameter (int index);

    juce::AudioProcessorValueTreeState& state;
    juce::SharedResourcePointer<ColourPalette> palette;

    juce::Label title;
    juce::DrawableButton delay1Button { "delay1", juce::DrawableButton::ImageFitted };
    juce::DrawableButton delay2Button { "delay2", juce::DrawableButton::ImageFitted };
    juce::DrawableButton modsButton { "mods", juce::DrawableButton::ImageFitted };
    juce::DrawableButton allButton { "all", juce::DrawableButton::ImageFitted };

    juce::Random random;

    std::vector<int> delay1Targets, delay2Targets, modTargets, allTargets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizerComponent)
};
} // namespace qlon::gui
