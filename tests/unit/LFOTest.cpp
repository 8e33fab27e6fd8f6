#include "DspTestSupport.h"
#include "dsp/LFO.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{
    constexpr double sampleRate = 44100.0;

    // At this rate the phase advances by exactly 1/1024 per sample, so sample i of a
    // cycle reads table point i without interpolation or rounding.
    constexpr float exactTableRate = 44100.0f / 1024.0f;

    struct TestLfo
    {
        TestLfo (int waveIndex, float rateHz, int blockSize = 512)
            : wave (waveIndex), rate (rateHz), block (blockSize)
        {
            lfo.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        }

        // Renders the wave (channel 0) and its inversion (channel 1), setting wave and
        // rate before every block as the processor does.
        juce::AudioBuffer<float> render (int numSamples)
        {
            juce::AudioBuffer<float> result (2, numSamples);

            for (int start = 0; start < numSamples; start += block)
            {
                const auto length = juce::jmin (block, numSamples - start);
                lfo.setWave (wave);
                lfo.setRateHz (rate);
                lfo.process (length);

                for (int channel = 0; channel < 2; ++channel)
                    result.copyFrom (channel, start, lfo.getSourceBuffer(), channel, 0, length);
            }

            return result;
        }

        LFO lfo;
        int wave;
        float rate;
        int block;
    };

    float tablePoint (LFOWave wave, int i)
    {
        switch (wave)
        {
            case LFOWave::sine:     return std::sin ((float) i * 0.0061359233f);
            case LFOWave::square:   return i < 512 ? -1.0f : 1.0f;
            case LFOWave::sawUp:    return ((float) i / 1024.0f) * 2.0f - 1.0f;
            case LFOWave::sawDown:  return (1.0f - (float) i / 1024.0f) * 2.0f - 1.0f;
            case LFOWave::triangle: return i < 512 ? ((float) i / 512.0f) * 2.0f - 1.0f
                                                   : (1.0f - (float) (i - 512) / 512.0f) * 2.0f - 1.0f;
            case LFOWave::random:
            case LFOWave::smoothRandom: break;
        }

        return 0.0f;
    }
}

class LFOTableWave : public ::testing::TestWithParam<LFOWave> {};

TEST_P (LFOTableWave, startsEveryCycleAtThePhaseOriginAndInvertsItsPositiveHalf)
{
    TestLfo test ((int) GetParam(), exactTableRate);
    const auto output = test.render (3 * 1024);

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const auto expected = tablePoint (GetParam(), i % 1024);
        ASSERT_EQ (output.getSample (0, i), expected) << "sample " << i;
        ASSERT_EQ (output.getSample (1, i), 1.0f - juce::jlimit (0.0f, 1.0f, expected)) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Waves, LFOTableWave,
                          ::testing::Values (LFOWave::sine, LFOWave::square, LFOWave::sawUp,
                                             LFOWave::sawDown, LFOWave::triangle));

TEST (LFO, sineAtOneHertzPeaksAfterAQuarterSecondAndReturnsAfterHalf)
{
    TestLfo test ((int) LFOWave::sine, 1.0f);
    const auto output = test.render (22051);

    EXPECT_EQ (output.getSample (0, 0), 0.0f);
    EXPECT_NEAR (output.getSample (0, 11025), 1.0f, 1.0e-4f);
    EXPECT_NEAR (output.getSample (0, 22050), 0.0f, 2.0e-3f);
}

TEST (LFO, randomHoldsOneValuePerCycleAndDiffersBetweenInstances)
{
    TestLfo first ((int) LFOWave::random, exactTableRate);
    TestLfo second ((int) LFOWave::random, exactTableRate);
    const auto a = first.render (8 * 1024);
    const auto b = second.render (8 * 1024);
    std::set<float> values;

    for (int cycle = 0; cycle < 8; ++cycle)
    {
        const auto value = a.getSample (0, cycle * 1024);
        values.insert (value);
        EXPECT_GE (value, -1.0f);
        EXPECT_LT (value, 1.0f);

        for (int i = 1; i < 1024; ++i)
            ASSERT_EQ (a.getSample (0, cycle * 1024 + i), value);
    }

    EXPECT_EQ (values.size(), 8u);
    EXPECT_NE (a.getSample (0, 0), b.getSample (0, 0));
}

TEST (LFO, smoothRandomGlidesPartlyThenStepsAtTheNextBlock)
{
    // 0.5 Hz: a cycle of 88200 samples, and the glide towards each new value is set to
    // last that long, but the next block's settings end it.
    TestLfo test ((int) LFOWave::smoothRandom, 0.5f);
    const auto output = test.render (88200 + 2048);

    const auto firstValue = output.getSample (0, 600);
    EXPECT_NEAR (output.getSample (0, 511), firstValue * 512.0f / 88200.0f, 1.0e-6f);

    // The second cycle begins where the output first leaves the first value (about
    // sample 88200; the summed phase steps carry a little rounding).
    auto secondCycle = 512;

    while (output.getSample (0, secondCycle) == firstValue)
        ++secondCycle;

    EXPECT_NEAR (secondCycle, 88200, 200);

    const auto nextBlock = (secondCycle / 512 + 1) * 512;
    const auto secondValue = output.getSample (0, nextBlock);
    // (The glide adds its steps in single precision, so allow for their rounding.)
    const auto maximumMove = std::abs (secondValue - firstValue) * (float) (nextBlock - secondCycle) / 88200.0f;

    for (int i = secondCycle; i < nextBlock; ++i)
        EXPECT_LE (std::abs (output.getSample (0, i) - firstValue), maximumMove * 1.01f + 1.0e-5f);

    for (int i = nextBlock; i < nextBlock + 512; ++i)
        ASSERT_EQ (output.getSample (0, i), secondValue);
}

TEST (LFO, switchedToRandomMidCycleHoldsTheLastValueUntilTheNextCycle)
{
    TestLfo test ((int) LFOWave::sine, exactTableRate);
    test.render (512);
    test.wave = (int) LFOWave::random;
    const auto output = test.render (1024);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f);

    EXPECT_NE (output.getSample (0, 512), 0.0f);
}

TEST (LFO, waveOutsideTheListKeepsThePreviousWave)
{
    TestLfo test ((int) LFOWave::square, exactTableRate);
    test.render (512);
    test.wave = 9;
    const auto output = test.render (1024);

    EXPECT_EQ (output.getSample (0, 0), 1.0f);
    EXPECT_EQ (output.getSample (0, 600), -1.0f);
}

TEST (LFO, syncedRatesFollowTheCyclesPerBar)
{
    const float hzAt120[] = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.5f, 1.0f, 0.75f, 3.0f, 2.0f, 1.5f, 6.0f, 4.0f, 3.0f,
                              12.0f, 8.0f, 6.0f, 24.0f, 16.0f, 12.0f, 48.0f, 32.0f, 24.0f, 96.0f, 64.0f, 48.0f };

    for (int index = 0; index < 25; ++index)
        EXPECT_FLOAT_EQ (syncedRateHz (index, 120.0f), hzAt120[index]) << syncedRateLabel (index);

    EXPECT_FLOAT_EQ (syncedRateHz (25, 120.0f), 0.5f);
    EXPECT_FLOAT_EQ (syncedRateHz (-1, 120.0f), 0.5f);
    EXPECT_FLOAT_EQ (syncedRateHz (0, 1.0f), 1.0f / 1920.0f);
    EXPECT_FLOAT_EQ (syncedRateHz (3, 1.0f), 1.0f / 240.0f);
}
