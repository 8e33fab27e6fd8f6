#pragma once

#include "ChannelPairs.h"
#include "DecibelGain.h"
#include "FiniteSamples.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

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

    // Each channel's input is replaced by what the line makes of it.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    // The channels [first, first + numChannels) of the block, side by side in one loop,
    // with their write positions and damping states held in locals for the block.
    template <size_t numChannels>
    void processChannels (const juce::dsp::AudioBlock<float>& block, size_t first) noexcept
    {
        std::array<float*, numChannels> io {}, samples {};
        std::array<int, numChannels> positions {};
        std::array<float, numChannels> states {};

        for (size_t c = 0; c < numChannels; ++c)
        {
            io[c] = block.getChannelPointer (first + c);
            samples[c] = memory.getWritePointer ((int) (first + c));
            positions[c] = writePositions[first + c];
            states[c] = dampingStates[first + c];
        }

        const auto blockFeedback = modulatedFeedback();
        const auto length = memoryLengthInSamples;
        const auto* delays = delayPerSample.data();

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto echo = readBehind (samples[c], positions[c], delays[i]);
                const auto damped = damp (states[c], echo);
                write (samples[c], positions[c], saturate (damped * blockFeedback + finiteOrZero (io[c][i])));
                positions[c] = positions[c] + 1 < length ? positions[c] + 1 : 0;
                io[c][i] = echo;
            }
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            writePositions[first + c] = positions[c];
            dampingStates[first + c] = states[c];
            snapStateToZero (dampingStates[first + c]);
        }
    }

    // The delay of each sample of the block, which all channels share: the set time,
    // moved by the time modulation and kept within 1 .. length - 1.
    void computeDelays (size_t numSamples) noexcept;

    float modulatedFeedback() const noexcept;

    // Linear interpolation between the two memory points around the read position. The
    // delay lies within 1 .. length - 1, so the position wraps at most once, from below 0;
    // rounding can carry a position just below 0 up to exactly the length, where the
    // guard samples read the start of the memory, as the wrap to 0 would.
    float readBehind (const float* samples, int writePosition, float samplesBehind) const noexcept
    {
        auto readPosition = (float) writePosition - samplesBehind;

        if (readPosition < 0.0f)
            readPosition += (float) memoryLengthInSamples;

        const auto point = (int) readPosition;
        const auto fraction = readPosition - (float) point;
        return fraction * samples[point + 1] + (1.0f - fraction) * samples[point];
    }

    // The first-order low-pass of a channel, in the framework's transposed direct form II.
    float damp (float& state, float echo) const noexcept
    {
        const auto damped = echo * dampingCoefficients.b0 + state;
        state = echo * dampingCoefficients.b1 - damped * dampingCoefficients.a1;
        return damped;
    }

    // tanh over -5..5 from a table of 1024 points, as the framework's LookupTableTransform
    // reads it: the value limited to the range, scaled to a table index and read by
    // linear interpolation between the two neighbouring points.
    float saturate (float value) const noexcept
    {
        const auto limited = std::min (std::max (value, -saturatorLimit), saturatorLimit);
        const auto index = saturatorScaler * limited + saturatorOffset;
        const auto point = (int) index;
        const auto fraction = index - (float) point;
        return saturator[(size_t) point] + fraction * (saturator[(size_t) point + 1] - saturator[(size_t) point]);
    }

    // Every sample is written twice near the start of the memory: the guard samples
    // after its end repeat its first two, so interpolation never has to wrap.
    void write (float* samples, int writePosition, float value) const noexcept
    {
        samples[writePosition] = value;

        if (writePosition < guardSamples)
            samples[memoryLengthInSamples + writePosition] = value;
    }

    static constexpr int guardSamples = 2;
    static constexpr float saturatorLimit = 5.0f;
    static constexpr size_t saturatorPoints = 1024;
    static constexpr float saturatorScaler = (float) (saturatorPoints - 1) / (saturatorLimit - -saturatorLimit);
    static constexpr float saturatorOffset = saturatorLimit * saturatorScaler;

    struct DampingCoefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float a1 = 0.0f;
    };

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
    std::vector<int> writePositions;

    // One first-order low-pass state per channel; all channels share the coefficients,
    // which are only redesigned when the corner or the sample rate changes.
    std::vector<float> dampingStates;
    DampingCoefficients dampingCoefficients;
    float dampingCornerHz = -1.0f;

    // tanh over -5..5 in 1024 points plus a guard point that repeats the last.
    std::array<float, saturatorPoints + 1> saturator {};
    juce::dsp::Gain<float> amp;
    DecibelGain ampDecibels;
};
