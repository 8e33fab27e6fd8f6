#pragma once

#include "DecibelGain.h"
#include "FiniteSamples.h"
#include "SourceInversion.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

// The two envelope followers, which track the level of the same dry input: each a
// one-pole smoother of the channel-averaged rectified signal that rises with its attack
// time and falls with its release time. They step side by side in one loop, so that
// their chains of dependent steps overlap. Each one's source buffer holds the envelope
// (channel 0) and the inverted envelope (channel 1).
class EnvelopeFollowers
{
public:
    static constexpr size_t count = 2;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Every level back to 0 and the source buffers silent.
    void reset() noexcept;

    void setSensitivityDecibels (size_t follower, float decibels) noexcept;
    void setAttackMs (size_t follower, float ms) noexcept;
    void setReleaseMs (size_t follower, float ms) noexcept;

    // The source buffers' first samples follow the block of dry input.
    void process (const juce::dsp::AudioBlock<const float>& dry) noexcept;

    const juce::AudioBuffer<float>& getSourceBuffer (size_t follower) const noexcept;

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

    // The mean magnitude of the dry channels at one sample: the magnitudes summed in
    // single precision, scaled by one over the channel count in double.
    static float meanMagnitude (const juce::dsp::AudioBlock<const float>& dry, size_t i) noexcept
    {
        auto sum = 0.0f;

        for (size_t channel = 0; channel < dry.getNumChannels(); ++channel)
            sum += std::abs (dry.getChannelPointer (channel)[i]);

        return (float) (sum * (1.0 / (double) dry.getNumChannels()));
    }

    // One step of a level towards a magnitude, with the attack coefficient where the
    // magnitude is above the level and the release one otherwise. The product of level
    // and coefficient is rounded to float and the sum formed in double.
    static float nextLevel (float level, float magnitude, const Smoothing& attack, const Smoothing& release) noexcept
    {
        const auto& smoothing = magnitude > level ? attack : release;
        return (float) ((double) (level * smoothing.coefficient) + smoothing.complement * magnitude);
    }

    struct Follower
    {
        Smoothing attack, release;
        DecibelGain sensitivity;
        float sensitivityGain = 1.0f;
        float level = 0.0f;
        juce::AudioBuffer<float> sourceBuffer;
    };

    std::array<Follower, count> followers;
    float sampleRate = 44100.0f;
};
