/*
 * Drives the single envelope follower. prepare sizes the two-channel source buffer and caches the
 * channel pointers that processSample writes through, so prepare must come before any processing.
 */
#include "EnvelopeFollower.h"

#include "ScratchLength.h"

void EnvelopeFollower::prepare (double newSampleRate, int maximumBlockSize, int)
{
    sourceBuffer.setSize (2, scratchLength (maximumBlockSize));
    sourceBuffer.clear();
    plainChannel = sourceBuffer.getWritePointer (0);
    invertedChannel = sourceBuffer.getWritePointer (1);
    level = 0.0f;
    sampleRate = (float) newSampleRate;
}

void EnvelopeFollower::setParameters (float newSensitivityGain, float attackInSamples, float releaseInSamples) noexcept
{
    sensitivityGain = newSensitivityGain;
    smoothingFor[rising].setSamples (attackInSamples);
    smoothingFor[falling].setSamples (releaseInSamples);
}

void EnvelopeFollower::Smoothing::setSamples (float newSamples) noexcept
{
    if (newSamples == timeInSamples)
        return;

    timeInSamples = newSamples;
    // A time of 100 samples gives a coefficient of about 0.990. A time of zero gives the
    // exponential of minus infinity, which is 0, so the level jumps straight to the magnitude.
    coefficient = (float) std::exp (-1.0 / newSamples);
    complement = 1.0 - (double) coefficient;
}

void EnvelopeFollower::process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample (i, meanMagnitude (dry, i));
}

float EnvelopeFollower::getSampleRate() const noexcept
{
    return sampleRate;
}

const juce::AudioBuffer<float>& EnvelopeFollower::getSourceBuffer() const noexcept
{
    return sourceBuffer;
}
