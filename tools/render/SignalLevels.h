#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Peak and RMS level of a signal over all its channels, in dB relative to full scale.
struct SignalLevels
{
    float peakDb = 0.0f;
    float rmsDb = 0.0f;

    static SignalLevels of (const juce::AudioBuffer<float>& signal);

    // "peak -3.1 dBFS, RMS -17.9 dBFS"; silence reads -inf.
    juce::String describe() const;
};
