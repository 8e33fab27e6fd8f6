#include "EnvelopeFollowers.h"

void EnvelopeFollowers::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    for (auto& follower : followers)
        follower.sourceBuffer.setSize (2, (int) spec.maximumBlockSize);

    reset();
}

void EnvelopeFollowers::reset() noexcept
{
    for (auto& follower : followers)
    {
        follower.level = 0.0f;
        follower.sourceBuffer.clear();
    }
}

void EnvelopeFollowers::setSensitivityDecibels (size_t follower, float decibels) noexcept
{
    followers[follower].sensitivityGain = followers[follower].sensitivity.gainFor (decibels);
}

void EnvelopeFollowers::setAttackMs (size_t follower, float ms) noexcept
{
    followers[follower].attack.setSamples (sampleRate * ms * 0.001f);
}

void EnvelopeFollowers::setReleaseMs (size_t follower, float ms) noexcept
{
    followers[follower].release.setSamples (sampleRate * ms * 0.001f);
}

void EnvelopeFollowers::Smoothing::setSamples (float newSamples) noexcept
{
    if (newSamples == timeInSamples)
        return;

    timeInSamples = newSamples;
    coefficient = (float) std::exp (-1.0 / newSamples);
    complement = 1.0 - (double) coefficient;
}

void EnvelopeFollowers::process (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    if (dry.getNumChannels() == 0)
        return;

    std::array<Smoothing, count> attacks, releases;
    std::array<float, count> gains {}, levels {};
    std::array<float*, count> plain {}, inverted {};

    for (size_t k = 0; k < count; ++k)
    {
        attacks[k] = followers[k].attack;
        releases[k] = followers[k].release;
        gains[k] = followers[k].sensitivityGain;
        levels[k] = followers[k].level;
        plain[k] = followers[k].sourceBuffer.getWritePointer (0);
        inverted[k] = followers[k].sourceBuffer.getWritePointer (1);
    }

    for (size_t i = 0; i < dry.getNumSamples(); ++i)
    {
        const auto magnitude = meanMagnitude (dry, i);

        // A magnitude that is not finite counts as silence, so a level can never turn
        // NaN or infinite.
        for (size_t k = 0; k < count; ++k)
        {
            levels[k] = nextLevel (levels[k], finiteOrZero (magnitude * gains[k]), attacks[k], releases[k]);
            plain[k][i] = levels[k];
            inverted[k][i] = invertedSourceValue (levels[k]);
        }
    }

    for (size_t k = 0; k < count; ++k)
        followers[k].level = levels[k];
}

const juce::AudioBuffer<float>& EnvelopeFollowers::getSourceBuffer (size_t follower) const noexcept
{
    return followers[follower].sourceBuffer;
}
