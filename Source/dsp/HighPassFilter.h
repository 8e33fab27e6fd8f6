#pragma once

#include "ChannelPairs.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace qlon
{
// A second-order high-pass (Q = 1/sqrt 2) on each channel, the channels sharing one
// coefficient set and each keeping its own state, in the framework's transposed direct
// form II. Coefficients and states are kept in double precision: rounded to float, a
// corner of a few hertz puts a pole on or outside the unit circle at some sample rates
// (5 Hz at 96, 128 and 176.4 kHz), and the output then grows without bound.
class HighPassFilter
{
public:
    explicit HighPassFilter (float cornerHz) noexcept;

    // Computes the coefficients and clears every state; allocates, so never call it
    // from the block path.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // The block's channels in place. Afterwards tiny states become 0 as the framework's
    // snap-to-zero makes them, and states that a non-finite input left behind are
    // cleared, so the filter recovers by itself.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    size_t getNumChannels() const noexcept;

private:
    struct State
    {
        double first = 0.0;
        double second = 0.0;
    };

    // A high-pass has b1 = -2 b0 and b2 = b0, so one product of the input serves all
    // three, with the same result as the framework's filter.
    float processSample (State& state, float sample) const noexcept
    {
        const auto product = (double) sample * b0;
        const auto output = product + state.first;
        state.first = state.second - ((product + product) + output * a1);
        state.second = product - output * a2;
        return (float) output;
    }

    // The channels [first, first + numChannels) side by side, their states in locals.
    template <size_t numChannels>
    void processChannels (const juce::dsp::AudioBlock<float>& block, size_t first) noexcept
    {
        std::array<float*, numChannels> samples {};
        std::array<State, numChannels> channelStates {};

        for (size_t c = 0; c < numChannels; ++c)
        {
            samples[c] = block.getChannelPointer (first + c);
            channelStates[c] = states[first + c];
        }

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            for (size_t c = 0; c < numChannels; ++c)
                samples[c][i] = processSample (channelStates[c], samples[c][i]);

        for (size_t c = 0; c < numChannels; ++c)
            states[first + c] = settled (channelStates[c]);
    }

    static State settled (State state) noexcept;

    float cornerHz;

    // b0, a1 and a2, normalised by a0.
    double b0 = 0.0, a1 = 0.0, a2 = 0.0;
    std::vector<State> states;
};
} // namespace qlon
