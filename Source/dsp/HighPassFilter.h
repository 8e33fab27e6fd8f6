#pragma once

#include "FiniteSamples.h"
#include "VectorLanes.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <type_traits>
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
        processInSeries (*this, nullptr, nullptr, block);
    }

    // Nothing to run alongside a filter's loop.
    struct NothingAlongside
    {
        int length() const noexcept { return 0; }
        void step (int) noexcept {}
    };

    // second (gain × first (x)) on every channel of a block, with one gain per sample
    // (or none, when second is null): both filters run in one loop, so that the chain
    // of dependent steps of the second overlaps that of the first. Each filter computes
    // exactly what process would, and the gain is applied to the first filter's output
    // in single precision, as multiplying the block in between would.
    //
    // Other work bound by a chain of its own (anything with length() and step (i) for
    // i from 0 to length - 1) can run in the same loop, stepped once per sample with
    // the first channels; it is stepped through its whole length in any case.
    template <typename Alongside = NothingAlongside>
    static void processInSeries (HighPassFilter& first, const float* gains, HighPassFilter* second,
                                 const juce::dsp::AudioBlock<float>& block, Alongside&& alongside = {}) noexcept
    {
        auto numChannels = juce::jmin (block.getNumChannels(), first.states.size());

        if (second != nullptr)
            numChannels = juce::jmin (numChannels, second->states.size());

        // Stepped as a local copy: no sample written through a pointer can then be its
        // state, so the compiler keeps that state in registers.
        auto other = alongside;
        auto stepped = 0;
        size_t channel = 0;

        for (; channel + 2 <= numChannels; channel += 2)
            stepped = second != nullptr ? runPairInSeries (first, gains, *second, block, channel, other, stepped)
                                        : runChannels<DoublePair> (first, gains, second, block, channel, other, stepped);

        for (; channel < numChannels; ++channel)
            stepped = runChannels<double> (first, gains, second, block, channel, other, stepped);

        for (; stepped < other.length(); ++stepped)
            other.step (stepped);

        alongside = other;
    }

private:
    struct State
    {
        double first = 0.0;
        double second = 0.0;
    };

    // A filter's coefficients and states, as scalars for one channel or in the lanes of a
    // vector for several.
    template <typename Lanes>
    struct Section
    {
        // The products of the input with b1 = -2 b0 and b2 = b0 are those with b0, doubled
        // and negated for b1. Doubling is exact and rounding is symmetric about zero, so
        // (b1 x - a1 y) + s, as the framework forms it, equals s - (2 b0 x + a1 y): the
        // same values as with five multiplications, in fewer instructions and registers.
        //
        // The sample is replaced by the output in place (vectors of four doubles are not
        // passed by value, whose calling convention differs with and without AVX).
        void filter (Lanes& sample) noexcept
        {
            const auto [b0, a1, a2] = coefficients;
            const auto product = sample * b0;
            const auto output = product + first;
            first = second - ((product + product) + (output * a1));
            second = product - (output * a2);
            sample = output;
        }

        std::array<Lanes, 3> coefficients {};
        Lanes first {}, second {};
    };

    // One filter's section for the channels it runs, from the first one given.
    template <typename Lanes>
    struct Running : Section<Lanes>
    {
        Running (HighPassFilter& filter, size_t firstChannel) noexcept
            : owner (filter), channel (firstChannel)
        {
            for (size_t k = 0; k < this->coefficients.size(); ++k)
                this->coefficients[k] = lanesOf<Lanes> ([&filter, k] (size_t) { return filter.coefficients[k]; });

            this->first = lanesOf<Lanes> ([this] (size_t lane) { return owner.states[channel + lane].first; });
            this->second = lanesOf<Lanes> ([this] (size_t lane) { return owner.states[channel + lane].second; });
        }

        // Tiny states become 0 as the framework's snap-to-zero makes them, and states that
        // a non-finite input left behind are cleared, so the filter recovers by itself.
        void store() noexcept
        {
            for (size_t lane = 0; lane < numLanes; ++lane)
                owner.states[channel + lane] = { settled (laneOf (this->first, lane)), settled (laneOf (this->second, lane)) };
        }

        static constexpr size_t numLanes = sizeof (Lanes) / sizeof (double);
        HighPassFilter& owner;
        size_t channel;
    };

    // Two stereo sections as one of four lanes, the first in the low two, and back.
    static void join (const Section<DoublePair>& low, const Section<DoublePair>& high, Section<DoubleQuad>& both) noexcept
    {
        const auto joinLanes = [] (DoublePair lowLanes, DoublePair highLanes, DoubleQuad& lanes)
        {
            lanes = __builtin_shufflevector (lowLanes, highLanes, 0, 1, 2, 3);
        };

        for (size_t k = 0; k < both.coefficients.size(); ++k)
            joinLanes (low.coefficients[k], high.coefficients[k], both.coefficients[k]);

        joinLanes (low.first, high.first, both.first);
        joinLanes (low.second, high.second, both.second);
    }

    static void split (const Section<DoubleQuad>& both, Section<DoublePair>& low, Section<DoublePair>& high) noexcept
    {
        low.first = __builtin_shufflevector (both.first, both.first, 0, 1);
        low.second = __builtin_shufflevector (both.second, both.second, 0, 1);
        high.first = __builtin_shufflevector (both.first, both.first, 2, 3);
        high.second = __builtin_shufflevector (both.second, both.second, 2, 3);
    }

    static double settled (double state) noexcept
    {
        const auto magnitude = std::abs (state);
        return magnitude > 1.0e-8 && magnitude < 1.0e30 ? state : 0.0;
    }

    // Runs the filters over a channel or a pair of channels; the other work, of which
    // the given number of steps are done, is stepped alongside the first channels only.
    // Returns how many of its steps are done.
    template <typename Lanes, typename Alongside>
    static int runChannels (HighPassFilter& firstFilter, const float* gains, HighPassFilter* secondFilter,
                            const juce::dsp::AudioBlock<float>& block, size_t firstChannel,
                            Alongside& alongside, int stepped) noexcept
    {
        constexpr auto numLanes = Running<Lanes>::numLanes;
        std::array<float*, numLanes> samples {};

        for (size_t lane = 0; lane < numLanes; ++lane)
            samples[lane] = block.getChannelPointer (firstChannel + lane);

        const auto numSamples = (int) block.getNumSamples();
        const auto together = stepped == 0 ? juce::jmin (numSamples, alongside.length()) : 0;
        Running<Lanes> head (firstFilter, firstChannel);

        if (secondFilter == nullptr)
        {
            const auto filter = [&] (int i)
            {
                auto sample = readLanes<Lanes> (samples, i);
                head.filter (sample);
                writeLanes (samples, i, sample);
            };
            runAlongside (filter, 0, numSamples, alongside, together);
            head.store();
            return juce::jmax (stepped, together);
        }

        Running<Lanes> tail (*secondFilter, firstChannel);
        const auto filterBoth = [&] (int i)
        {
            auto sample = readLanes<Lanes> (samples, i);
            head.filter (sample);
            sample = amplified (sample, gains[i]);
            tail.filter (sample);
            writeLanes (samples, i, sample);
        };

        runAlongside (filterBoth, 0, numSamples, alongside, together);
        head.store();
        tail.store();
        return juce::jmax (stepped, together);
    }

    // Runs the samples from start up to end, the first `together` of the block with the
    // work alongside, in one loop, the rest alone.
    template <typename Filter, typename Alongside>
    static void runAlongside (const Filter& filter, int start, int end, Alongside& alongside, int together) noexcept
    {
        int i = start;

        for (; i < juce::jmin (end, together); ++i)
        {
            filter (i);
            alongside.step (i);
        }

        for (; i < end; ++i)
            filter (i);
    }

    // A pair of channels through both filters with the second four samples behind the
    // first, the four channel states in the lanes of one vector: one step then serves
    // both filters, and one conversion from and one to single precision serve both. The
    // first filter's output reaches the second's input through two conversions and the
    // gain, about twice the time of one step; a lag of four spreads that path over four
    // steps, so that the states' own chain sets the pace (a lag of two held the loop to
    // that path). The first filter alone takes the first four samples, the second alone
    // the last four; every value is the one the filters compute apart.
    template <typename Alongside>
    static int runPairInSeries (HighPassFilter& firstFilter, const float* gains, HighPassFilter& secondFilter,
                                const juce::dsp::AudioBlock<float>& block, size_t firstChannel,
                                Alongside& alongside, int stepped) noexcept
    {
        constexpr int lag = 4;
        const std::array<float*, 2> samples { block.getChannelPointer (firstChannel), block.getChannelPointer (firstChannel + 1) };
        const auto numSamples = (int) block.getNumSamples();
        const auto together = stepped == 0 ? juce::jmin (numSamples, alongside.length()) : 0;
        const auto headEnd = juce::jmin (numSamples, lag);
        Running<DoublePair> head (firstFilter, firstChannel), tail (secondFilter, firstChannel);

        // The second filter's inputs of the last `lag` samples the first filter took,
        // oldest first, each in the low two lanes.
        std::array<FloatQuad, lag> waiting {};
        const auto pass = [&waiting] (FloatQuad gained) noexcept
        {
            for (size_t k = 0; k + 1 < waiting.size(); ++k)
                waiting[k] = waiting[k + 1];

            waiting.back() = gained;
        };

        runAlongside ([&] (int i)
        {
            auto sample = readLanes<DoublePair> (samples, i);
            head.filter (sample);
            pass (FloatQuad { (float) sample[0], (float) sample[1] } * gains[i]);
        }, 0, headEnd, alongside, together);

        Section<DoubleQuad> both;
        join (head, tail, both);

        runAlongside ([&] (int i)
        {
            auto lanes = DoubleQuad { samples[0][i], samples[1][i], waiting[0][0], waiting[0][1] };
            both.filter (lanes);
            const auto outputs = __builtin_convertvector (lanes, FloatQuad);
            samples[0][i - lag] = outputs[2];
            samples[1][i - lag] = outputs[3];
            pass (outputs * gains[i]);
        }, headEnd, numSamples, alongside, together);

        split (both, head, tail);

        for (int i = juce::jmax (0, numSamples - lag); i < numSamples; ++i)
        {
            const auto input = waiting[(size_t) (lag - (numSamples - i))];
            auto sample = DoublePair { input[0], input[1] };
            tail.filter (sample);
            writeLanes (samples, i, sample);
        }

        head.store();
        tail.store();
        return juce::jmax (stepped, together);
    }

    // Each lane rounded to a float sample and multiplied by the gain in single precision.
    template <typename Lanes>
    static Lanes amplified (Lanes values, float gain) noexcept
    {
        return lanesOf<Lanes> ([values, gain] (size_t lane) { return (double) ((float) laneOf (values, lane) * gain); });
    }

    template <typename Lanes>
    static Lanes readLanes (const std::array<float*, Running<Lanes>::numLanes>& samples, int i) noexcept
    {
        return lanesOf<Lanes> ([&samples, i] (size_t lane) { return (double) samples[lane][i]; });
    }

    template <typename Lanes, size_t numLanes>
    static void writeLanes (const std::array<float*, numLanes>& samples, int i, Lanes values) noexcept
    {
        for (size_t lane = 0; lane < numLanes; ++lane)
            samples[lane][i] = (float) laneOf (values, lane);
    }

    // One value or a pair of them, lane by lane from a function of the lane.
    template <typename Lanes, typename LaneValue>
    static Lanes lanesOf (LaneValue laneValue) noexcept
    {
        if constexpr (std::is_same_v<Lanes, double>)
            return laneValue (0);
        else
            return Lanes { laneValue (0), laneValue (1) };
    }

    static double laneOf (double value, size_t) noexcept { return value; }
    static double laneOf (DoublePair value, size_t lane) noexcept { return value[lane]; }

    // b0, a1 and a2, normalised by a0; the high-pass design makes b1 = -2 b0 and b2 = b0.
    std::array<double, 3> coefficients {};
    std::vector<State> states;
};
