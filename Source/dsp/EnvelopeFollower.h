#pragma once

#include "FiniteSamples.h"
#include "SourceInversion.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

// Tracks the level of the dry input: a one-pole smoother of the channel-averaged
// rectified signal that rises with the attack time and falls with the release time.
// Its source buffer holds the envelope (channel 0) and the inverted envelope (channel 1).
class EnvelopeFollower
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void setParameters (float sensitivityGain, float attackInSamples, float releaseInSamples) noexcept;

    // The source buffer's first numSamples samples follow the dry input.
    void process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    // The mean magnitude of the dry channels at one sample: the magnitudes summed in
    // single precision, scaled by one over the channel count in double.
    static float meanMagnitude (const juce::AudioBuffer<float>& dry, int sample) noexcept
    {
        const auto numChannels = dry.getNumChannels();

        if (numChannels == 0)
            return 0.0f;

        auto sum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            sum += std::abs (dry.getReadPointer (channel)[sample]);

        return (float) (sum * (1.0 / numChannels));
    }

    // One step of the level towards the mean magnitude times the sensitivity, with the
    // attack coefficient where the magnitude is above the level and the release one
    // otherwise, written to sample i of both source channels. A magnitude that is not
    // finite counts as silence, so the level can never turn NaN or infinite. The product
    // of level and coefficient is rounded to float and the sum formed in double.
    forcedinline void processSample (int i, float meanMagnitude) noexcept
    {
        const auto magnitude = finiteOrZero (meanMagnitude * sensitivityGain);
        const auto& smoothing = smoothingFor[magnitude > level ? rising : falling];
        level = (float) ((double) (level * smoothing.coefficient) + smoothing.complement * magnitude);
        plainChannel[i] = level;
        invertedChannel[i] = invertedSourceValue (level);
    }

    float getSampleRate() const noexcept;
    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

private:
    // A smoothing time in samples and its coefficient, worked out (an exponential) only
    // when the time changes.
    struct Smoothing
    {
        void setSamples (float newSamples) noexcept;

        float timeInSamples = 1.0f;
        float coefficient = (float) std::exp (-1.0);
        double complement = 1.0 - (double) coefficient;
    };

    // The release and the attack, looked up by the direction of the step rather than
    // branched on: the direction changes from sample to sample as unpredictably as the
    // input.
    static constexpr size_t falling = 0, rising = 1;
    std::array<Smoothing, 2> smoothingFor;

    juce::AudioBuffer<float> sourceBuffer;
    float* plainChannel = nullptr;
    float* invertedChannel = nullptr;
    float sensitivityGain = 1.0f;
    float sampleRate = 44100.0f;
    float level = 0.0f;
};
