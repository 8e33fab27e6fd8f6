#pragma once

#include "HighPassFilter.h"

// The end of the wet path: master gain, a 15 Hz high-pass against sub-sonic content,
// and the equal-power crossfade of dry and wet written back into the host buffer.
class MasterSection
{
public:
    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);

    void setGainDecibels (float decibels) noexcept;

    // 0 plays the dry input only, 1 the wet signal only.
    void setDryWet (float proportion) noexcept;

    // io holds the dry input on entry and the mix on return.
    void process (juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet) noexcept;

private:
    void fillMix (int numSamples) noexcept;
    void crossfade (juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet, int numChannels) noexcept;

    juce::dsp::Gain<float> gain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWet;
    juce::AudioBuffer<float> mixBuffer;
    HighPassFilter highPass;
    float highPassFrequency = 15.0f;
};
