#include "MasterSection.h"

namespace
{
    constexpr double rampSeconds = 0.06;
    constexpr float quarterTurn = 1.5707964f;
}

void MasterSection::prepare (double newSampleRate, int, int numChannels)
{
    dryWet.reset (newSampleRate, rampSeconds);
    setWeights (dryWet.getTargetValue());
    gain.reset (newSampleRate, rampSeconds);
    highPass.prepare (newSampleRate, highPassHz, numChannels);
}

void MasterSection::setGainDecibels (float decibels) noexcept
{
    gain.setTargetValue (decibelGain.gainFor (decibels));
}

void MasterSection::setDryWet (float proportion) noexcept
{
    dryWet.setTargetValue (proportion);

    if (! dryWet.isSmoothing())
        setWeights (proportion);
}

void MasterSection::process (juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet) noexcept
{
    const auto numChannels = channelsOf (io, wet);

    for (int i = 0; i < io.getNumSamples(); ++i)
    {
        startSample();

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = io.getWritePointer ((int) channel)[i];
            sample = processSample (channel, sample, wet.getSample ((int) channel, i));
        }
    }

    snapToZero();
}

void MasterSection::snapToZero() noexcept
{
    highPass.snapToZero();
}

size_t MasterSection::channelsOf (const juce::AudioBuffer<float>& io, const juce::AudioBuffer<float>& wet) const noexcept
{
    return juce::jmin ((size_t) juce::jmin (io.getNumChannels(), wet.getNumChannels()), highPass.getNumChannels());
}

void MasterSection::setWeights (float proportion) noexcept
{
    dryWeight = juce::dsp::FastMathApproximations::cos (proportion * quarterTurn);
    wetWeight = juce::dsp::FastMathApproximations::cos ((1.0f - proportion) * quarterTurn);
}
