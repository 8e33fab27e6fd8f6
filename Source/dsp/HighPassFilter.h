#pragma once

#include "FiniteSamples.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A second-order high-pass (Q = 1/sqrt 2) on every channel of a block, the channels
// sharing one coefficient set and each keeping its own state, in the framework's
// transposed direct form II. Coefficients and states are kept in double precision:
// rounded to float, a corner of a few hertz puts a pole on or outside the unit circle
// at some sample rates (5 Hz at 96, 128 and 176.4 kHz), and the output then grows
// without bound. The states live here so that both channels of a stereo block run in
// one loop.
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
            processChannels<2> (block, channel);

        for (; channel < numChannels; ++channel)
            processChannels<1> (block, channel);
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

    template <size_t numChannels>
    void processChannels (const juce::dsp::AudioBlock<float>& block, size_t firstChannel) noexcept
    {
        const auto [b0, b1, b2, a1, a2] = coefficients;
        std::array<float*, numChannels> samples {};
        std::array<State, numChannels> state {};

        for (size_t c = 0; c < numChannels; ++c)
        {
            samples[c] = block.getChannelPointer (firstChannel + c);
            state[c] = states[firstChannel + c];
        }

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto input = samples[c][i];
                const auto output = (input * b0) + state[c].first;
                state[c].first = (input * b1) - (output * a1) + state[c].second;
                state[c].second = (input * b2) - (output * a2);
                samples[c][i] = output;
            }
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            state[c].first = settled (state[c].first);
            state[c].second = settled (state[c].second);
            states[firstChannel + c] = state[c];
        }
    }

    std::array<double, 5> coefficients {}; // b0, b1, b2, a1, a2, normalised by a0
    std::vector<State> states;
};
