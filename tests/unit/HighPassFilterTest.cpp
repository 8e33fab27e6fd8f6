#include "DspTestSupport.h"
#include "dsp/ChainsTogether.h"
#include "dsp/HighPassFilter.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

namespace
{
    struct Steps
    {
        int stepped = 0;
        bool inOrder = true;
        int finished = 0;
    };

    // Counts the steps it is given into a record of its own, checking they come in order
    // from 0; copies count into the same record.
    struct StepRecorder
    {
        int length() const noexcept { return count; }
        void step (int i) noexcept { steps->inOrder = steps->inOrder && i == steps->stepped++; }
        void finish() noexcept { ++steps->finished; }

        int count;
        Steps* steps;
    };
}

// Two filters in series with a ramping gain between them, in one loop, give exactly
// what the first filter, the gain and the second filter give one after the other, for
// mono, stereo and an odd channel count, with and without work alongside, and for stereo
// blocks as short as the second filter's lag behind the first or shorter; the work
// alongside is stepped through its whole length once, in order, whether it is shorter or
// longer than the block.
TEST (HighPassFilter, inSeriesEqualsOneAfterTheOtherAndStepsTheWorkAlongsideOnce)
{
    for (const auto& [numChannels, numSamples, alongsideLength] :
         { std::tuple { 1, 300, 0 }, { 2, 300, 0 }, { 2, 300, 120 }, { 2, 300, 300 }, { 3, 300, 450 }, { 0, 300, 50 },
           { 2, 1, 1 }, { 2, 3, 0 }, { 2, 4, 5 }, { 2, 5, 2 } })
    {
        HighPassFilter first, second, firstAlone, secondAlone;
        first.prepare (48000.0, 5.0f, numChannels);
        firstAlone.prepare (48000.0, 5.0f, numChannels);
        second.prepare (48000.0, 15.0f, numChannels);
        secondAlone.prepare (48000.0, 15.0f, numChannels);

        std::vector<float> gains (numSamples);

        for (int i = 0; i < numSamples; ++i)
            gains[(size_t) i] = 0.5f + 0.003f * (float) i;

        for (int round = 0; round < 3; ++round)
        {
            auto together = dsptest::makeNoise (numChannels, numSamples, 0.9f, 7 + round);
            auto apart = together;
            Steps steps;
            StepRecorder recorder { alongsideLength, &steps };

            HighPassFilter::processInSeries (first, gains.data(), &second, juce::dsp::AudioBlock<float> (together), recorder);

            const juce::dsp::AudioBlock<float> block (apart);
            firstAlone.process (block);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    apart.setSample (channel, i, apart.getSample (channel, i) * gains[(size_t) i]);

            secondAlone.process (block);

            EXPECT_EQ (steps.stepped, alongsideLength) << numChannels;
            EXPECT_TRUE (steps.inOrder) << numChannels;

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (together.getSample (channel, i), apart.getSample (channel, i)) << numChannels << ", " << channel << ", " << i;
        }
    }
}

// Chains of different lengths stepped together in a filter's loop: each is stepped
// through exactly its own length, in order, and finished once.
TEST (HighPassFilter, chainsOfDifferentLengthsAlongsideEachStepTheirOwnLength)
{
    HighPassFilter filter;
    filter.prepare (48000.0, 15.0f, 2);
    auto signal = dsptest::makeNoise (2, 256, 0.5f, 4);
    constexpr std::array<int, 4> lengths { 256, 100, 0, 300 };
    std::array<Steps, 4> steps;
    ChainsTogether chains (StepRecorder { lengths[0], &steps[0] }, StepRecorder { lengths[1], &steps[1] },
                           StepRecorder { lengths[2], &steps[2] }, StepRecorder { lengths[3], &steps[3] });

    HighPassFilter::processInSeries (filter, nullptr, nullptr, juce::dsp::AudioBlock<float> (signal), chains);
    chains.finish();

    for (size_t k = 0; k < lengths.size(); ++k)
    {
        EXPECT_EQ (steps[k].stepped, lengths[k]) << k;
        EXPECT_TRUE (steps[k].inOrder) << k;
        EXPECT_EQ (steps[k].finished, 1) << k;
    }
}
