#pragma once

#include "DecibelGain.h"
#include "HighPassFilter.h"
#include "WideVectors.h"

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

    // The same, after a high-pass that precedes the section (the distortion's), which
    // runs in the same loop as the section's own, with the gain between them; other work
    // bound by a chain of its own can run alongside (see HighPassFilter::processInSeries).
    template <typename Alongside>
    void process (juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet,
                  HighPassFilter& precedingHighPass, Alongside&& alongside) noexcept
    {
        // The loops, the work alongside included, run in the copy built for the widest
        // vectors the processor has (see WideVectors.h).
        runFastestCopy ([&]
        {
            const auto wetBlock = wetBlockOf (io, wet);
            fillGains ((int) wetBlock.getNumSamples());
            HighPassFilter::processInSeries (precedingHighPass, gainBuffer.getReadPointer (0), &highPass, wetBlock, alongside);
            crossfade (io, wet, (int) wetBlock.getNumChannels());
        });
    }

private:
    static juce::dsp::AudioBlock<float> wetBlockOf (const juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet) noexcept;
    void fillMix (int numSamples) noexcept;
    void fillGains (int numSamples) noexcept;
    void crossfade (juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet, int numChannels) noexcept;

    juce::dsp::Gain<float> gain;
    DecibelGain decibelGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWet;
    juce::AudioBuffer<float> mixBuffer;
    juce::AudioBuffer<float> gainBuffer;
    HighPassFilter highPass;
    float highPassFrequency = 15.0f;
};
