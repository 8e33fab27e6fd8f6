#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The inverted channel of a modulation source: 1 - (plain value limited to 0..1), so a
// plain value at or below 0 gives 1 and one at or above 1 gives 0.
inline void writeInverted (const float* plain, float* inverted, int numSamples) noexcept
{
    juce::FloatVectorOperations::clip (inverted, plain, 0.0f, 1.0f, numSamples);
    juce::FloatVectorOperations::negate (inverted, inverted, numSamples);
    juce::FloatVectorOperations::add (inverted, 1.0f, numSamples);
}
