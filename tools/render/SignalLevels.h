#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Peak and RMS level of a signal over all its channels, in dB relative to full scale,
// gathered block by block.
class SignalLevels
{
public:
    void add (const juce::AudioBuffer<float>& signal, int numSamples);

    // "peak -3.1 dBFS, RMS -17.9 dBFS"; silence reads -inf.
    juce::String describe() const;

private:
    double sumOfSquares = 0.0;
    float peak = 0.0f;
    juce::int64 numValues = 0;
};
