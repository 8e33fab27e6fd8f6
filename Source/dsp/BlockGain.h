#pragma once

#include <juce_dsp/juce_dsp.h>

// Applies a smoothed gain to every channel of a block: while the gain ramps, every
// channel of a sample gets the same step of it, as the framework's Gain gives them,
// but without the stack array that Gain sets up for a block of several channels.
inline void applyGain (juce::dsp::Gain<float>& gain, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! gain.isSmoothing())
    {
        block.multiplyBy (gain.getGainLinear());
        return;
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto step = gain.processSample (1.0f);

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= step;
    }
}
