#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "ValueDisplayLabel.h"

// Binding of the editor's controls to parameters, by their index in the parameter table.
// Besides the framework's attachment, every control is named after its parameter for
// accessibility tools, and a knob returns to the parameter's default on a double-click.
namespace qlon::gui
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

std::unique_ptr<SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& slider);

std::unique_ptr<ButtonAttachment> attachButton (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Button& button);

// The read-out over a knob, in the parameter's unit with its decimals; a choice shows
// its label.
std::unique_ptr<ValueDisplayLabel> makeReadOut (juce::AudioProcessorValueTreeState& state, ParameterIndex index,
                                                juce::Slider& knob, juce::Colour textColour);
} // namespace qlon::gui
