#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace qlon
{
// A gain set in decibels once per block, with the same value as a rule: the conversion
// (a power function) runs only when the value differs from the last one.
class DecibelGain
{
public:
    float gainFor (float newDecibels) noexcept
    {
        if (newDecibels != decibels)
        {
            decibels = newDecibels;
            gain = juce::Decibels::decibelsToGain (newDecibels);
        }

        return gain;
    }

private:
    float decibels = std::numeric_limits<float>::quiet_NaN();
    float gain = 1.0f;
};
} // namespace qlon
