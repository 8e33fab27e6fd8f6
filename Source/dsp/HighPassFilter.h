#pragma once

#include "FiniteSamples.h"
#include "VectorLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A second-order high-pass (Q = 1/sqrt 2) on every channel of a block, the channels
// sharing one coefficient set and each keeping its own state, in the framework's
// transposed direct form II. Coefficients and states are kept in double precision:
// rounded to float, a corner of a few hertz puts a pole on or outside the unit circle
// at some sample rates (5 Hz at 96, 128 and 176.4 kHz), and the output then grows
// without bound. The states live here so that both channels of a stereo block run in
// one loop, as the two lanes of a vector.
class HighPassFilter
{
public:
    // Computes the coefficients and clears every state; allocates, so never call it
    // from the block path.
    void prepare (double sampleRate, float cornerHz, int numChannels);

    void process (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        const auto numChannels = juce::jmin (block.getNumChannels(), states.size());
        size_t channel = 0;

        for (; channel + 2 <= numChannels; channel += 2)
            processPair (block, channel);

        for (; channel < numChannels; ++channel)
            processSingle (block, channel);
    }

private:
    struct State
    {
        double first = 0.0;
        double second = 0.0;
    };

    // Tiny states become 0 as the framework's snap-to-zero makes them, and states that a
    // non-finite input left behind are cleared, so the filter recovers by itself.
    static double settled (double state) noexcept
    {
        const auto magnitude = std::abs (state);
        return magnitude > 1.0e-8 && magnitude < 1.0e30 ? state : 0.0;
    }

    // Two channels side by side in the lanes of one vector: each lane does exactly the
    // arithmetic of the single-channel loop, in half the instructions.
    void processPair (const juce::dsp::AudioBlock<float>& block, size_t firstChannel) noexcept
    {
        const auto [b0, b1, b2, a1, a2] = coefficients;
        const DoublePair vb0 { b0, b0 }, vb1 { b1, b1 }, vb2 { b2, b2 }, va1 { a1, a1 }, va2 { a2, a2 };
        auto* left = block.getChannelPointer (firstChannel);
        auto* right = block.getChannelPointer (firstChannel + 1);
        auto& leftState = states[firstChannel];
        auto& rightState = states[firstChannel + 1];
        DoublePair first { leftState.first, rightState.first };
        DoublePair second { leftState.second, rightState.second };

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const DoublePair input { left[i], right[i] };
            const auto output = (input * vb0) + first;
            first = (input * vb1) - (output * va1) + second;
            second = (input * vb2) - (output * va2);
            left[i] = (float) output[0];
            right[i] = (float) output[1];
        }

        leftState = { settled (first[0]), settled (second[0]) };
        rightState = { settled (first[1]), settled (second[1]) };
    }

    void processSingle (const juce::dsp::AudioBlock<float>& block, size_t channel) noexcept
    {
        const auto [b0, b1, b2, a1, a2] = coefficients;
        auto* samples = block.getChannelPointer (channel);
        auto state = states[channel];

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const auto input = samples[i];
            const auto output = (input * b0) + state.first;
            state.first = (input * b1) - (output * a1) + state.second;
            state.second = (input * b2) - (output * a2);
            samples[i] = (float) output;
        }

        states[channel] = { settled (state.first), settled (state.second) };
    }

    std::array<double, 5> coefficients {}; // b0, b1, b2, a1, a2, normalised by a0
    std::vector<State> states;
};
