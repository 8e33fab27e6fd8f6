#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Binding of the editor's controls to parameters. Besides the framework's attachment,
// every control is named after its parameter for accessibility tools, and a knob
// returns to the parameter's default on a double-click.
namespace qlon::gui
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

std::unique_ptr<SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Slider& slider);

std::unique_ptr<ButtonAttachment> attachButton (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Button& button);
} // namespace qlon::gui
