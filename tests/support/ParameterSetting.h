#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"

using namespace qlon;

// Sets a parameter to a real value the way host automation does, on the calling thread:
// the tests and the benchmarks set every parameter through this.
inline void setParameterAsHost (juce::AudioProcessorValueTreeState& state, const juce::String& id, float realValue)
{
    auto* parameter = state.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

inline void setParameterAsHost (juce::AudioProcessorValueTreeState& state, ParameterIndex index, float realValue)
{
    setParameterAsHost (state, parameterIdFor (index), realValue);
}
