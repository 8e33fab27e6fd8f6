#include "Distortion.h"

namespace
{
    constexpr float highPassHz = 5.0f;
}

Distortion::Distortion()
    : driveRanges { juce::NormalisableRange<float> (1.0f, 2.0f, 0.001f, 1.0f),
                    juce::NormalisableRange<float> (1.0f, 9.0f, 0.01f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f) }
{
    chains[(size_t) DistortionType::overdrive].bias = 0.4f;
    chains[(size_t) DistortionType::foldover].bias = 0.2f;
}

void Distortion::prepare (double sampleRate, int, int numChannels)
{
    for (auto& chain : chains)
        chain.highPass.prepare (sampleRate, highPassHz, numChannels);
}

void Distortion::setTypeAndDrive (int newType, float newDrive) noexcept
{
    type = juce::jlimit (0, (int) chains.size() - 1, newType);
    drive = newDrive;
    preGain = driveRanges[(size_t) type].convertFrom0to1 (drive);
}

void Distortion::process (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    setTypeAndDrive (newType, newDrive);
    const auto& block = context.getOutputBlock();

    for (size_t channel = 0; channel < channelsOf (block); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = processSample (channel, samples[i]);
    }

    snapToZero();
}

void Distortion::snapToZero() noexcept
{
    chains[(size_t) type].highPass.snapToZero();
}

size_t Distortion::channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    return juce::jmin (block.getNumChannels(), chains[(size_t) type].highPass.getNumChannels());
}
