#pragma once

#include "DecibelGain.h"
#include "FiniteSamples.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The modulation sources a delay line can follow, in the order of the source choices.
enum class ModSource
{
    none,
    envelope1,
    envelope1Invert,
    envelope2,
    envelope2Invert,
    lfo1,
    lfo1Invert,
    lfo2,
    lfo2Invert
};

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

    // The sources point at this block's first sample of a modulation channel, or are null.
    void setModulation (const float* timeSource, float timeDepth,
                        const float* feedbackSource, float feedbackDepth) noexcept;
    void setTimeMs (float ms) noexcept;
    void setFeedback (float newFeedback) noexcept;
    void setDampingHz (float hz) noexcept;
    void setAmpDecibels (float decibels) noexcept;

    // Processes the block in place: each channel's input is replaced by what the line
    // makes of it.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The same, sample by sample, for callers that run several lines in one loop:
    // startBlock, then for every sample i of the block startSample (i) and processSample
    // on each channel, then snapToZero.
    void startBlock() noexcept
    {
        blockFeedback = modulatedFeedback();
        memoryChannels = memory.getArrayOfWritePointers();
    }

    // The delay and the output gain of sample i, which all channels share; the gain
    // moves one step along its ramp.
    forcedinline void startSample (int i) noexcept
    {
        currentDelayInSamples = modulatedDelayAt (i);
        currentGain = amp.getNextValue();
    }

    // One sample of one channel: the echo is read the sample's delay behind the write
    // position, between two memory points; its damped copy times the feedback, plus
    // the input, is saturated and written; the echo is heard, times the output gain. The
    // echo is always finite; the input is made finite, so NaN and infinities never
    // reach the saturator's table.
    forcedinline float processSample (size_t channel, float input) noexcept
    {
        auto* samples = memoryChannels[channel];
        auto& writePosition = writePositions[channel];
        const auto echo = readBehind (samples, writePosition, currentDelayInSamples);
        const auto damped = damp (dampingStates[channel], echo);
        write (samples, writePosition, saturate (damped * blockFeedback + finiteOrZero (input)));
        writePosition = writePosition + 1 < memoryLengthInSamples ? writePosition + 1 : 0;
        return echo * currentGain;
    }

    // Damping states that have decayed to within 1e-8 of zero become zero, so that they
    // never turn denormal; once per block, after its last sample.
    void snapToZero() noexcept;

    // The channels of a block that the line runs: those its memory has.
    size_t channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept;

private:
    // The delay of sample i: the set time, moved by the time modulation, which at full
    // depth and a source value of 1 lengthens it by half the memory.
    float modulatedDelayAt (int i) const noexcept
    {
        auto delay = delayInSamples;

        if (timeModSource != nullptr)
            delay = delay + modulationReachInSamples * (finiteOrZero (timeModSource[i]) * timeModDepth);

        return juce::jlimit (1.0f, longestDelayInSamples, delay);
    }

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

    float modulatedFeedback() const noexcept;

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

    // The memory's channels, looked up once per block rather than once per sample.
    float* const* memoryChannels = nullptr;

    int memoryLengthInSamples = 2;
    float longestDelayInSamples = 1.0f;
    float modulationReachInSamples = 0.0f;

    // As the last setTimeMs set it; a new time holds from the next block's first sample,
    // without a ramp.
    float delayInSamples = 441.0f;
    float feedback = 0.0f;
    std::vector<int> writePositions;

    // One first-order low-pass state per channel; all channels share the coefficients,
    // which are only redesigned when the corner or the sample rate changes.
    std::vector<float> dampingStates;
    DampingCoefficients dampingCoefficients;
    float dampingCornerHz = -1.0f;

    // tanh over -5..5 in 1024 points plus a guard point that repeats the last.
    std::array<float, saturatorPoints + 1> saturator {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> amp;
    DecibelGain ampDecibels;

    // The feedback of the current block (its modulation included), and the delay and
    // the output gain of the current sample.
    float blockFeedback = 0.0f;
    float currentDelayInSamples = 441.0f;
    float currentGain = 0.0f;
};
