#pragma once

#include "ChannelPairs.h"
#include "DecibelGain.h"
#include "FiniteSamples.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace qlon
{
// One echo unit. Per channel a circular memory is read at a fractional, per-sample
// delay; the read is heard (through a smoothed output gain), and its damped, fed-back
// copy plus the input is saturated and written back.
class DelayLine
{
public:
    DelayLine();

    // Takes effect with the next prepare, which sizes the memory.
    void setMaxDelaySeconds (float seconds) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Silence in the memory, every channel writing from its start, the damping cleared
    // and the output gain at its target.
    void reset() noexcept;

    // A new time holds from the next block's first sample, without a ramp.
    void setTimeMs (float ms) noexcept;
    void setFeedbackPercent (float percent) noexcept;
    void setDampingHz (float hz) noexcept;
    void setAmpDecibels (float decibels) noexcept;

    // A source is this block's values of a modulation channel, or null for none. At full
    // depth a time source of 1 lengthens the delay by half the memory; a feedback source
    // adds half its first value to the feedback, for the whole block.
    void setTimeModulation (const float* source, float depthPercent) noexcept;
    void setFeedbackModulation (const float* source, float depthPercent) noexcept;

    // Each channel's input is replaced by what the line makes of it. A channel the block
    // lacks keeps its memory as it was.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // How long the echoes of a line ring on after its input stops, until they have
    // fallen below -90 dB: an echo every delay, each pass around the loop scaling it by
    // the feedback at most (damping and saturation only take more away). Infinite when
    // they never fall that far: at full feedback, or when that would take over an hour.
    static double ringSeconds (double delaySeconds, float feedbackProportion) noexcept;

private:
    // Where an echo lies in the memory: the point before it and the fraction of the way
    // to the next point.
    struct ReadPosition
    {
        int point;
        float fraction;
    };

    struct DampingCoefficients
    {
        // The first-order low-pass, in the framework's transposed direct form II.
        float apply (float& state, float echo) const noexcept
        {
            const auto damped = echo * b0 + state;
            state = echo * b1 - damped * a1;
            return damped;
        }

        float b0 = 1.0f;
        float b1 = 0.0f;
        float a1 = 0.0f;
    };

    // The channels [first, first + numChannels) of the block side by side in one loop,
    // from the write position given; their damping states are held in locals for the
    // block. Gives the write position after the block.
    template <size_t numChannels>
    int processChannels (const juce::dsp::AudioBlock<float>& block, size_t first, int startPosition) noexcept
    {
        std::array<float*, numChannels> io {}, samples {};
        std::array<float, numChannels> states {};

        for (size_t c = 0; c < numChannels; ++c)
        {
            io[c] = block.getChannelPointer (first + c);
            samples[c] = memory.getWritePointer ((int) (first + c));
            states[c] = dampingStates[first + c];
        }

        for (size_t c = 0; c < numChannels; ++c)
            replaceNonFiniteWithZero (io[c], block.getNumSamples());

        const auto damping = dampingCoefficients;
        const auto blockFeedback = modulatedFeedback();
        const auto* delays = delayPerSample.data();
        auto position = startPosition;

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto read = readPositionBehind (position, delays[i]);

            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto echo = readAt (samples[c], read);
                const auto damped = damping.apply (states[c], echo);
                write (samples[c], position, saturate (damped * blockFeedback + io[c][i]));
                io[c][i] = echo;
            }

            position = position + 1 < memoryLengthInSamples ? position + 1 : 0;
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            dampingStates[first + c] = states[c];
            snapStateToZero (dampingStates[first + c]);
        }

        return position;
    }

    // The delay of each sample of the block, which all channels share: the set time,
    // moved by the time modulation and kept within 1 .. length - 1.
    void computeDelays (size_t numSamples) noexcept;

    float modulatedFeedback() const noexcept;

    // The delay lies within 1 .. length - 1, so the position wraps at most once, from
    // below 0; rounding can carry a position just below 0 up to exactly the length, where
    // the guard samples read the start of the memory, as the wrap to 0 would.
    ReadPosition readPositionBehind (int position, float samplesBehind) const noexcept
    {
        auto readPosition = (float) position - samplesBehind;

        if (readPosition < 0.0f)
            readPosition += (float) memoryLengthInSamples;

        const auto point = (int) readPosition;
        return { point, readPosition - (float) point };
    }

    // Linear interpolation between the two memory points around the read position.
    static float readAt (const float* samples, ReadPosition read) noexcept
    {
        return read.fraction * samples[read.point + 1] + (1.0f - read.fraction) * samples[read.point];
    }

    // tanh over -5..5 from a 1024-point table, read as the framework's LookupTableTransform
    // reads it: each point keeps its difference to the next, as that read works it out.
    float saturate (float value) const noexcept
    {
        const auto limited = std::min (std::max (value, -saturatorLimit), saturatorLimit);
        const auto index = saturatorScaler * limited + saturatorOffset;
        const auto point = (int) index;
        const auto fraction = index - (float) point;
        const auto& from = saturator[(size_t) point];
        return from.value + fraction * from.stepToNext;
    }

    // Every sample is written twice near the start of the memory: the guard samples
    // after its end repeat its first two, so interpolation never has to wrap.
    void write (float* samples, int position, float value) const noexcept
    {
        samples[position] = value;

        if (position < guardSamples)
            samples[memoryLengthInSamples + position] = value;
    }

    static constexpr int guardSamples = 2;
    static constexpr float saturatorLimit = 5.0f;
    static constexpr size_t saturatorPoints = 1024;
    static constexpr float saturatorScaler = (float) (saturatorPoints - 1) / (saturatorLimit - -saturatorLimit);
    static constexpr float saturatorOffset = saturatorLimit * saturatorScaler;

    const float* timeModSource = nullptr;
    float timeModDepth = 0.0f;
    const float* feedbackModSource = nullptr;
    float feedbackModDepth = 0.0f;

    float sampleRate = 44100.0f;
    float maxDelaySeconds = 1.0f;

    // Per channel, memoryLengthInSamples samples and the guard samples.
    juce::AudioBuffer<float> memory;
    int memoryLengthInSamples = 2;
    float longestDelayInSamples = 1.0f;
    float modulationReachInSamples = 0.0f;

    float delayInSamples = 441.0f;
    std::vector<float> delayPerSample;
    float feedback = 0.0f;

    // A line's channels always run together, so one write position serves them all.
    int writePosition = 0;

    // One first-order low-pass state per channel; all channels share the coefficients,
    // which are only redesigned when the corner or the sample rate changes.
    std::vector<float> dampingStates;
    DampingCoefficients dampingCoefficients;
    float dampingCornerHz = -1.0f;

    struct SaturatorPoint
    {
        float value;
        float stepToNext;
    };

    // tanh over -5..5 in 1024 points; the last one steps to itself.
    std::array<SaturatorPoint, saturatorPoints> saturator {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amp;
    DecibelGain ampDecibels;
};
} // namespace qlon
