#pragma once

#include "BitCast.h"
#include "DecibelGain.h"
#include "FiniteSamples.h"
#include "SourceInversion.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qlon
{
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

    // The mean magnitude of the dry channels at each sample: the magnitudes summed in
    // single precision, scaled by one over the channel count in double.
    void computeMeanMagnitudes (const juce::dsp::AudioBlock<const float>& dry) noexcept;

    // One step of a level towards a magnitude. The product of level and coefficient is
    // rounded to float and the sum formed in double.
    static float stepTowards (float level, float magnitude, const Smoothing& smoothing) noexcept
    {
        return (float) ((double) (level * smoothing.coefficient) + smoothing.complement * magnitude);
    }

    // The step with the attack smoothing where the magnitude is above the level and the
    // release one otherwise. Both steps are worked out and one is kept: the direction
    // changes from sample to sample as unpredictably as the input, so a branch would
    // mispredict, and choosing before stepping would put the choice on the chain each
    // level waits for.
    static float nextLevel (float level, float magnitude, const Smoothing& attack, const Smoothing& release) noexcept
    {
        const auto attacked = stepTowards (level, magnitude, attack);
        const auto released = stepTowards (level, magnitude, release);
        return selected (magnitude > level, attacked, released);
    }

    // One of two values by a condition, through their bits, which the compiler keeps as
    // a select: written as a conditional, it becomes a branch.
    static float selected (bool condition, float ifTrue, float ifFalse) noexcept
    {
        const auto mask = std::uint32_t { 0 } - std::uint32_t { condition };
        return bitCast<float> ((bitCast<std::uint32_t> (ifTrue) & mask) | (bitCast<std::uint32_t> (ifFalse) & ~mask));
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
    std::vector<float> meanMagnitudes;
    float sampleRate = 44100.0f;
};
} // namespace qlon
