/*
 * Runs both envelope followers over each block of dry input. The mean magnitudes are worked out
 * once per block into a shared row. process then steps both levels sample by sample from local
 * copies and fills each inverted channel afterwards. prepare sizes every buffer to the maximum
 * block size, which no block may exceed.
 */
#include "EnvelopeFollowers.h"

namespace qlon
{
void EnvelopeFollowers::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    for (auto& follower : followers)
        follower.sourceBuffer.setSize (2, (int) spec.maximumBlockSize);

    meanMagnitudes.assign ((size_t) spec.maximumBlockSize, 0.0f);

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
    // Milliseconds become samples at the rate prepare stored: 10 ms at 48 kHz is 480 samples, a
    // coefficient of about 0.9979. A time set before prepare keeps the 44.1 kHz conversion until
    // it is set again.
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

    const auto numSamples = dry.getNumSamples();
    computeMeanMagnitudes (dry);

    // The loop works on local copies. The levels are stored back after the block, so the next
    // block continues from them.
    std::array<Smoothing, count> attacks, releases;
    std::array<float, count> gains {}, levels {};
    std::array<float*, count> envelopes {};

    for (size_t k = 0; k < count; ++k)
    {
        attacks[k] = followers[k].attack;
        releases[k] = followers[k].release;
        gains[k] = followers[k].sensitivityGain;
        levels[k] = followers[k].level;
        envelopes[k] = followers[k].sourceBuffer.getWritePointer (0);
    }

    const auto* magnitudes = meanMagnitudes.data();

    for (size_t i = 0; i < numSamples; ++i)
    {
        // A magnitude that is not finite counts as silence, so a level can never turn
        // NaN or infinite.
        for (size_t k = 0; k < count; ++k)
        {
            levels[k] = nextLevel (levels[k], finiteOrZero (magnitudes[i] * gains[k]), attacks[k], releases[k]);
            envelopes[k][i] = levels[k];
        }
    }

    for (size_t k = 0; k < count; ++k)
    {
        followers[k].level = levels[k];
        // Channel 1 is derived from the finished envelope in one pass per follower.
        invertSource (envelopes[k], followers[k].sourceBuffer.getWritePointer (1), numSamples);
    }
}

void EnvelopeFollowers::computeMeanMagnitudes (const juce::dsp::AudioBlock<const float>& dry) noexcept
{
    const auto numSamples = dry.getNumSamples();
    auto* magnitudes = meanMagnitudes.data();
    std::fill (magnitudes, magnitudes + numSamples, 0.0f);

    for (size_t channel = 0; channel < dry.getNumChannels(); ++channel)
    {
        const auto* samples = dry.getChannelPointer (channel);

        for (size_t i = 0; i < numSamples; ++i)
            magnitudes[i] += std::abs (samples[i]);
    }

    const auto scale = 1.0 / (double) dry.getNumChannels();

    // For example, stereo samples of 0.5 and -0.3 sum to 0.8 and average to 0.4.
    for (size_t i = 0; i < numSamples; ++i)
        magnitudes[i] = (float) (magnitudes[i] * scale);
}

const juce::AudioBuffer<float>& EnvelopeFollowers::getSourceBuffer (size_t follower) const noexcept
{
    return followers[follower].sourceBuffer;
}
} // namespace qlon
