#include "MasterSection.h"

#include "BlockGain.h"
#include "ScratchLength.h"

namespace
{
    constexpr double rampSeconds = 0.06;
    constexpr float quarterTurn = 1.5707964f;

    // Weights of the dry and the wet signal; cosines of complementary angles, so the
    // crossfade keeps constant power.
    float dryWeight (float proportion) noexcept
    {
        return juce::dsp::FastMathApproximations::cos (proportion * quarterTurn);
    }

    float wetWeight (float proportion) noexcept
    {
        return juce::dsp::FastMathApproximations::cos ((1.0f - proportion) * quarterTurn);
    }
}

void MasterSection::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    dryWet.reset (newSampleRate, rampSeconds);

    mixBuffer.setSize (1, scratchLength (maximumBlockSize));
    mixBuffer.clear();
    gainBuffer.setSize (1, scratchLength (maximumBlockSize));
    gainBuffer.clear();

    gain.setRampDurationSeconds (rampSeconds);
    gain.prepare ({ newSampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels });

    highPass.prepare (newSampleRate, highPassFrequency, numChannels);
}

void MasterSection::setGainDecibels (float decibels) noexcept
{
    gain.setGainLinear (decibelGain.gainFor (decibels));
}

void MasterSection::setDryWet (float proportion) noexcept
{
    dryWet.setTargetValue (proportion);
}

void MasterSection::process (juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet) noexcept
{
    const auto wetBlock = wetBlockOf (io, wet);
    applyGain (gain, wetBlock);
    highPass.process (wetBlock);
    crossfade (io, wet, (int) wetBlock.getNumChannels());
}

// The channels both buffers have, over the samples of the block.
juce::dsp::AudioBlock<float> MasterSection::wetBlockOf (const juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet) noexcept
{
    const auto numChannels = juce::jmin (io.getNumChannels(), wet.getNumChannels());
    return juce::dsp::AudioBlock<float> (wet)
        .getSubsetChannelBlock (0, (size_t) numChannels)
        .getSubBlock (0, (size_t) io.getNumSamples());
}

// The gain of every sample, as applying the gain to a block would step it.
void MasterSection::fillGains (int numSamples) noexcept
{
    auto* gains = gainBuffer.getWritePointer (0);

    if (! gain.isSmoothing())
    {
        std::fill (gains, gains + numSamples, gain.getGainLinear());
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        gains[i] = gain.processSample (1.0f);
}

void MasterSection::fillMix (int numSamples) noexcept
{
    auto* mix = mixBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
        mix[i] = dryWet.getNextValue();
}

void MasterSection::crossfade (juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet, int numChannels) noexcept
{
    const auto numSamples = io.getNumSamples();

    // A settled proportion gives the same two weights for the whole block.
    if (! dryWet.isSmoothing())
    {
        const auto dry = dryWeight (dryWet.getTargetValue());
        const auto processed = wetWeight (dryWet.getTargetValue());

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* output = io.getWritePointer (channel);
            const auto* wetSamples = wet.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
                output[i] = dry * output[i] + processed * wetSamples[i];
        }

        return;
    }

    fillMix (numSamples);
    const auto* mix = mixBuffer.getReadPointer (0);
    const auto* const* wetChannels = wet.getArrayOfReadPointers();
    auto* const* outputs = io.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto dry = dryWeight (mix[i]);
        const auto processed = wetWeight (mix[i]);

        for (int channel = 0; channel < numChannels; ++channel)
            outputs[channel][i] = dry * outputs[channel][i] + processed * wetChannels[channel][i];
    }
}
