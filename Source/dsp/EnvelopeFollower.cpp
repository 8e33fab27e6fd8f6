#include "EnvelopeFollower.h"

#include "ChainsTogether.h"

#include "FiniteSamples.h"
#include "ScratchLength.h"
#include "SourceInversion.h"
#include "WideVectors.h"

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
    attack.setSamples (attackInSamples);
    release.setSamples (releaseInSamples);
}

void EnvelopeFollower::Smoothing::setSamples (float newSamples) noexcept
{
    if (newSamples == samples)
        return;

    samples = newSamples;
    coefficient = (float) std::exp (-1.0 / newSamples);
}

void EnvelopeFollower::setSamplesRead (int plainCount, int invertedCount) noexcept
{
    samplesRead = juce::jmax (plainCount, invertedCount);
    invertedSamplesRead = invertedCount;
}

void EnvelopeFollower::process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    auto* magnitude = sourceBuffer.getWritePointer (0);
    measureMeanMagnitude (dry, magnitude, numSamples);
    applySensitivity (magnitude, numSamples);

    Levels<1> levels ({ this });

    for (int i = 0; i < numSamples; ++i)
        levels.step (i);

    levels.store();
    writeInvertedLevels (numSamples);
}

EnvelopeFollower::Trail EnvelopeFollower::processPair (EnvelopeFollower& first, EnvelopeFollower& second,
                                                       const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    auto lead = beginPair (first, second, dry, numSamples);
    runAlone (lead);
    return trailOfPair (first, second, numSamples);
}

EnvelopeFollower::Lead EnvelopeFollower::beginPair (EnvelopeFollower& first, EnvelopeFollower& second,
                                                    const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    if (dry.getNumChannels() == 2)
    {
        runFastestCopy ([&] { applyStereoMagnitude (dry, first, second, numSamples); });
    }
    else
    {
        // The mean magnitude goes to the second follower's envelope channel first, so each
        // follower can scale it by its own sensitivity, the second one in place.
        auto* meanMagnitude = second.sourceBuffer.getWritePointer (0);
        measureMeanMagnitude (dry, meanMagnitude, numSamples);
        first.applySensitivity (meanMagnitude, numSamples);
        second.applySensitivity (meanMagnitude, numSamples);
    }

    return { first, second, samplesReadByPair (first, second, numSamples), numSamples };
}

EnvelopeFollower::Trail EnvelopeFollower::trailOfPair (EnvelopeFollower& first, EnvelopeFollower& second, int numSamples) noexcept
{
    return { first, second, samplesReadByPair (first, second, numSamples), numSamples };
}

int EnvelopeFollower::samplesReadByPair (const EnvelopeFollower& first, const EnvelopeFollower& second, int numSamples) noexcept
{
    return juce::jmax (first.samplesReadOf (numSamples), second.samplesReadOf (numSamples));
}

float EnvelopeFollower::getSampleRate() const noexcept
{
    return sampleRate;
}

const juce::AudioBuffer<float>& EnvelopeFollower::getSourceBuffer() const noexcept
{
    return sourceBuffer;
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

// The same values as measureMeanMagnitude and applySensitivity give a stereo input, in
// one pass.
void EnvelopeFollower::applyStereoMagnitude (const juce::AudioBuffer<float>& dry, EnvelopeFollower& first,
                                             EnvelopeFollower& second, int numSamples) noexcept
{
    const auto* left = dry.getReadPointer (0);
    const auto* right = dry.getReadPointer (1);
    auto* firstMagnitude = first.sourceBuffer.getWritePointer (0);
    auto* secondMagnitude = second.sourceBuffer.getWritePointer (0);
    const auto firstGain = first.sensitivity, secondGain = second.sensitivity;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto mean = (float) ((std::abs (left[i]) + std::abs (right[i])) * 0.5);
        firstMagnitude[i] = finiteOrZero (mean * firstGain);
        secondMagnitude[i] = finiteOrZero (mean * secondGain);
    }
}

int EnvelopeFollower::samplesReadOf (int numSamples) const noexcept
{
    return juce::jmin (numSamples, samplesRead);
}

void EnvelopeFollower::writeInvertedLevels (int numSamples) noexcept
{
    writeInverted (sourceBuffer.getReadPointer (0), sourceBuffer.getWritePointer (1), juce::jmin (numSamples, invertedSamplesRead));
}

// The envelope channel gets the mean magnitude times the sensitivity; a value that is
// not finite counts as silence, so the level can never turn NaN or infinite.
void EnvelopeFollower::applySensitivity (const float* meanMagnitude, int numSamples) noexcept
{
    auto* magnitude = sourceBuffer.getWritePointer (0);
    const auto gain = sensitivity;

    for (int i = 0; i < numSamples; ++i)
        magnitude[i] = finiteOrZero (meanMagnitude[i] * gain);
}
