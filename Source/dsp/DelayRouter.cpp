#include "DelayRouter.h"

DelayRouter::DelayRouter (DelayLine& first, DelayLine& second) noexcept
    : delay1 (&first), delay2 (&second)
{
}

void DelayRouter::setMode (int newMode) noexcept
{
    mode = newMode;
}

void DelayRouter::process (juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    const auto numChannels = channelsOf (juce::dsp::AudioBlock<float> (wet));
    auto* const* channels = wet.getArrayOfWritePointers();

    withMix ([&] (auto mix)
    {
        startBlock();

        for (int i = 0; i < numSamples; ++i)
        {
            startSample (i);

            for (size_t channel = 0; channel < numChannels; ++channel)
                channels[channel][i] = mix (channel, channels[channel][i]);
        }

        finishBlock();
    });
}

void DelayRouter::finishBlock() noexcept
{
    delay1->snapToZero();
    delay2->snapToZero();
}

size_t DelayRouter::channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    return juce::jmin (delay1->channelsOf (block), delay2->channelsOf (block));
}
