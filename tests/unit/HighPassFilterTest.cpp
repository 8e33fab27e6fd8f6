#include "DspTestSupport.h"
#include "dsp/HighPassFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Counts the steps it is given and checks they come in order, from 0.
    struct StepRecorder
    {
        int length() const noexcept { return count; }
        void step (int i) noexcept { inOrder = inOrder && i == stepped++; }

        int count = 0;
        int stepped = 0;
        bool inOrder = true;
    };
}

// Two filters in series with a ramping gain between them, in one loop, give exactly
// what the first filter, the gain and the second filter give one after the other, for
// mono, stereo and an odd channel count; the work alongside is stepped through its
// whole length once, in order, whether it is shorter or longer than the block.
TEST (HighPassFilter, inSeriesEqualsOneAfterTheOtherAndStepsTheWorkAlongsideOnce)
{
    constexpr int numSamples = 300;

    for (const auto& [numChannels, alongsideLength] : { std::pair { 1, 0 }, { 2, 120 }, { 2, 300 }, { 3, 450 }, { 0, 50 } })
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
            StepRecorder recorder { alongsideLength };

            HighPassFilter::processInSeries (first, gains.data(), &second, juce::dsp::AudioBlock<float> (together), recorder);

            const juce::dsp::AudioBlock<float> block (apart);
            firstAlone.process (block);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    apart.setSample (channel, i, apart.getSample (channel, i) * gains[(size_t) i]);

            secondAlone.process (block);

            EXPECT_EQ (recorder.stepped, alongsideLength) << numChannels;
            EXPECT_TRUE (recorder.inOrder) << numChannels;

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (together.getSample (channel, i), apart.getSample (channel, i)) << numChannels << ", " << channel << ", " << i;
        }
    }
}
