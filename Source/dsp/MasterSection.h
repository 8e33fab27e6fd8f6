#pragma once

#include "DecibelGain.h"
#include "HighPassFilter.h"

// The end of the wet path: master gain, a 15 Hz high-pass against sub-sonic content,
// and the equal-power crossfade of dry and wet written back into the host buffer.
class MasterSection
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    void setGainDecibels (float decibels) noexcept;

    // 0 plays the dry input only, 1 the wet signal only.
    void setDryWet (float proportion) noexcept;

    // io holds the dry input on entry and the mix on return.
    void process (juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet) noexcept;

    // The same, sample by sample, for callers that run it in one loop with other work:
    // for every sample startSample, then processSample on each channel; then snapToZero.
    // The gain and the dry/wet proportion, which all channels share, move one step along
    // their ramps.
    forcedinline void startSample() noexcept
    {
        currentGain = gain.getNextValue();

        if (dryWet.isSmoothing())
            setWeights (dryWet.getNextValue());
    }

    // One sample of one channel: the wet sample, amplified and high-passed, crossfaded
    // with the dry one.
    forcedinline float processSample (size_t channel, float dry, float wet) noexcept
    {
        const auto processed = highPass.processSample (channel, wet * currentGain);
        return dryWeight * dry + wetWeight * processed;
    }

    void snapToZero() noexcept;

    // The channels the section mixes: those both buffers have, and the high-pass too.
    size_t channelsOf (const juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet) const noexcept;

private:
    // Weights of the dry and the wet signal for a proportion: cosines of complementary
    // angles, so the crossfade keeps constant power.
    void setWeights (float proportion) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    DecibelGain decibelGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWet;
    HighPassFilter highPass;
    float highPassHz = 15.0f;

    float currentGain = 0.0f;
    float dryWeight = 1.0f;
    float wetWeight = 0.0f;
};
