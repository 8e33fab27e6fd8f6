#include "EnvelopeFollower.h"

#include "FiniteSamples.h"
#include "ScratchLength.h"
#include "SourceInversion.h"

namespace
{
    // The smoothing coefficient for a time in samples, and its complement.
    struct Smoothing
    {
        explicit Smoothing (float samples) noexcept
            : coefficient ((float) std::exp (-1.0 / samples)),
              complement (1.0 - coefficient)
        {
        }

        float coefficient;
        double complement;
    };
}

void EnvelopeFollower::prepare (double newSampleRate, int maximumBlockSize, int)
{
    sourceBuffer.setSize (2, scratchLength (maximumBlockSize));
    sourceBuffer.clear();
    level = 0.0f;
    sampleRate = (float) newSampleRate;
}

void EnvelopeFollower::setParameters (float sensitivityGain, float attackInSamples, float releaseInSamples) noexcept
{
    sensitivity = sensitivityGain;
    attackSamples = attackInSamples;
    releaseSamples = releaseInSamples;
}

void EnvelopeFollower::setSamplesRead (int count) noexcept
{
    samplesRead = count;
}

void EnvelopeFollower::process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    processTogether<1> ({ this }, dry, numSamples);
}

void EnvelopeFollower::processPair (EnvelopeFollower& first, EnvelopeFollower& second,
                                    const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    processTogether<2> ({ &first, &second }, dry, numSamples);
}

float EnvelopeFollower::getSampleRate() const noexcept
{
    return sampleRate;
}

const juce::AudioBuffer<float>& EnvelopeFollower::getSourceBuffer() const noexcept
{
    return sourceBuffer;
}

template <size_t numFollowers>
void EnvelopeFollower::processTogether (const std::array<EnvelopeFollower*, numFollowers>& followers,
                                        const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    // The mean magnitude goes to the last follower's envelope channel first, so every
    // follower can scale it by its own sensitivity, the last one in place.
    auto* meanMagnitude = followers.back()->sourceBuffer.getWritePointer (0);
    measureMeanMagnitude (dry, meanMagnitude, numSamples);

    for (auto* follower : followers)
        follower->applySensitivity (meanMagnitude, numSamples);

    std::array<float*, numFollowers> envelope {};
    std::array<float, numFollowers> current {};
    std::array<float, numFollowers> attack {}, release {};
    std::array<double, numFollowers> attackComplement {}, releaseComplement {};

    for (size_t k = 0; k < numFollowers; ++k)
    {
        const Smoothing rising (followers[k]->attackSamples), falling (followers[k]->releaseSamples);
        envelope[k] = followers[k]->sourceBuffer.getWritePointer (0);
        current[k] = followers[k]->level;
        attack[k] = rising.coefficient;
        attackComplement[k] = rising.complement;
        release[k] = falling.coefficient;
        releaseComplement[k] = falling.complement;
    }

    // The magnitudes in each envelope channel are replaced by the level: the product of
    // level and coefficient rounded to float, the sum formed in double.
    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t k = 0; k < numFollowers; ++k)
        {
            const auto magnitude = envelope[k][i];
            const auto up = (float) ((double) (current[k] * attack[k]) + attackComplement[k] * magnitude);
            const auto down = (float) ((double) (current[k] * release[k]) + releaseComplement[k] * magnitude);
            current[k] = magnitude > current[k] ? up : down;
            envelope[k][i] = current[k];
        }
    }

    for (size_t k = 0; k < numFollowers; ++k)
    {
        followers[k]->level = current[k];
        writeInverted (envelope[k], followers[k]->sourceBuffer.getWritePointer (1),
                       juce::jmin (numSamples, followers[k]->samplesRead));
    }
}

// The channels' mean magnitude: the magnitudes summed in single precision, scaled by
// one over the channel count in double.
void EnvelopeFollower::measureMeanMagnitude (const juce::AudioBuffer<float>& dry, float* magnitude, int numSamples) noexcept
{
    const auto numChannels = dry.getNumChannels();

    if (numChannels == 0)
    {
        std::fill (magnitude, magnitude + numSamples, 0.0f);
        return;
    }

    const auto* first = dry.getReadPointer (0);

    for (int i = 0; i < numSamples; ++i)
        magnitude[i] = std::abs (first[i]);

    for (int channel = 1; channel < numChannels; ++channel)
    {
        const auto* samples = dry.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            magnitude[i] += std::abs (samples[i]);
    }

    const auto channelShare = 1.0 / numChannels;

    for (int i = 0; i < numSamples; ++i)
        magnitude[i] = (float) (magnitude[i] * channelShare);
}

// The envelope channel gets the mean magnitude times the sensitivity; a value that is
// not finite counts as silence, so the level can never turn NaN or infinite.
void EnvelopeFollower::applySensitivity (const float* meanMagnitude, int numSamples) noexcept
{
    auto* magnitude = sourceBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
        magnitude[i] = finiteOrZero (meanMagnitude[i] * sensitivity);
}
