#pragma once

#include "FiniteSamples.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// A second-order high-pass (Q = 1/sqrt 2) on every channel of a block, the channels
// sharing one coefficient set and each keeping its own state. The arithmetic is the
// framework's transposed direct form II, so the samples equal those of its IIR filter;
// the states live here so that both channels of a stereo block run in one loop.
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
        float first = 0.0f;
        float second = 0.0f;
    };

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
            snapStateToZero (state[c].first);
            snapStateToZero (state[c].second);
            states[firstChannel + c] = state[c];
        }
    }

    std::array<float, 5> coefficients {}; // b0, b1, b2, a1, a2, normalised by a0
    std::vector<State> states;
};
