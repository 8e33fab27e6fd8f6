/*
 * Checks the LFO through a small wrapper that sets wave and rate before each block, as the
 * processor does, and copies channel 0 (the wave) and channel 1 (its inversion) out of the LFO's
 * source buffer. Table waves run at a rate where one cycle is exactly 1024 samples, so each eighth
 * of a cycle lands on a table point and can be compared exactly. Random waves must hold one value
 * per cycle. Smooth random must glide in straight lines that depend neither on block size nor on a
 * rate change. Further tests cover switching waves mid-cycle, wave indices outside the list, and
 * tempo-synced rates.
 */
#include "DspTestSupport.h"
#include "dsp/LFO.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>
#include <utility>

using namespace qlon;

namespace
{
    // Each TestLfo is prepared at this rate, and the rate constants below divide it to give
    // whole-sample periods.
    constexpr double sampleRate = 44100.0;

    // At this rate the phase advances by exactly 1/1024 per sample, so sample i of a
    // cycle reads table point i without interpolation or rounding.
    constexpr float exactTableRate = 44100.0f / 1024.0f;

    // Wave and rate are plain fields, so a test can change them between render calls. The next
    // render applies them at its first block.
    struct TestLfo
    {
        TestLfo (int waveIndex, float rateHz, int blockSize = 512)
            : wave (waveIndex), rate (rateHz), block (blockSize)
        {
            // Prepared with two channels to match the two channels that render copies from the
            // source buffer.
            lfo.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        }

        // Renders the wave (channel 0) and its inversion (channel 1), setting wave and
        // rate before every block as the processor does.
        juce::AudioBuffer<float> render (int numSamples)
        {
            juce::AudioBuffer<float> result (2, numSamples);

            for (int start = 0; start < numSamples; start += block)
            {
                // The last block is shorter when numSamples is not a multiple of the block size.
                // For example, 3000 samples in blocks of 256 give eleven full blocks and one of
                // 184.
                const auto length = juce::jmin (block, numSamples - start);
                lfo.setWave (wave);
                lfo.setRateHz (rate);
                lfo.process (length);

                // Each block is read from offset 0 of the LFO's source buffer and placed at start
                // in the result.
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

    // A wave's value at each eighth of its cycle.
    struct WaveAtEighths
    {
        LFOWave wave;
        std::array<float, 8> values;
    };

    // Lets gtest name a failing parameter by its wave index instead of printing the struct's raw
    // bytes.
    void PrintTo (const WaveAtEighths& wave, std::ostream* out) { *out << "wave " << (int) wave.wave; }

    constexpr float r = 0.70710678f; // sin (pi / 4)

    // Sample i of a 1024-sample cycle is expected to equal values[i / 128]. Square starts its
    // cycle low, and triangle rises from -1 to 1 over the first half.
    const WaveAtEighths wavesAtEighths[] = {
        { LFOWave::sine, { 0.0f, r, 1.0f, r, 0.0f, -r, -1.0f, -r } },
        { LFOWave::square, { -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { LFOWave::sawUp, { -1.0f, -0.75f, -0.5f, -0.25f, 0.0f, 0.25f, 0.5f, 0.75f } },
        { LFOWave::sawDown, { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, -0.25f, -0.5f, -0.75f } },
        { LFOWave::triangle, { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f } },
    };
}

class LFOTableWave : public ::testing::TestWithParam<WaveAtEighths> {};

TEST_P (LFOTableWave, startsEveryCycleAtThePhaseOriginAndInvertsItsPositiveHalf)
{
    TestLfo test ((int) GetParam().wave, exactTableRate);
    // Three cycles, so the return to the phase origin is checked at samples 0, 1024 and 2048.
    const auto output = test.render (3 * 1024);

    // Every 128th sample is an eighth of a cycle. For example, i = 1408 is sample 384 of the
    // second cycle and is compared with values[3].
    for (int i = 0; i < output.getNumSamples(); i += 128)
        EXPECT_NEAR (output.getSample (0, i), GetParam().values[(size_t) (i % 1024) / 128], 1.0e-5f) << "sample " << i;

    // The inversion is 1 minus the wave clamped to 0..1. A wave of 0.75 gives 0.25, and any
    // negative value gives 1.
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (1, i), 1.0f - juce::jlimit (0.0f, 1.0f, output.getSample (0, i))) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (Waves, LFOTableWave, ::testing::ValuesIn (wavesAtEighths));

TEST (LFO, sineAtOneHertzPeaksAfterAQuarterSecondAndReturnsAfterHalf)
{
    TestLfo test ((int) LFOWave::sine, 1.0f);
    // 22051 samples, so that sample 22050 (half a second at 44100 Hz) exists. A quarter second is
    // sample 11025.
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
        // Each cycle's first sample must lie in [-1, 1), and the 1023 samples after it must repeat
        // it exactly.
        const auto value = a.getSample (0, cycle * 1024);
        values.insert (value);
        EXPECT_GE (value, -1.0f);
        EXPECT_LT (value, 1.0f);

        for (int i = 1; i < 1024; ++i)
            ASSERT_EQ (a.getSample (0, cycle * 1024 + i), value);
    }

    // Eight distinct values in eight cycles; a repeated value would shrink the set.
    EXPECT_EQ (values.size(), 8u);
    // Two instances made the same way must start on different values.
    EXPECT_NE (a.getSample (0, 0), b.getSample (0, 0));
}

namespace
{
    // At this rate a cycle lasts exactly 2048 samples.
    constexpr float rateOf2048Samples = 44100.0f / 2048.0f;

    // The largest step a glide can make: from -1 to 1 over a period.
    float steepestGlideStep (float periodSamples) { return 2.0f / periodSamples * 1.001f; }
}

TEST (LFO, smoothRandomGlidesInAStraightLineOverEachPeriodWhateverTheBlockSize)
{
    TestLfo inSmallBlocks ((int) LFOWave::smoothRandom, rateOf2048Samples, 32);
    TestLfo inLargeBlocks ((int) LFOWave::smoothRandom, rateOf2048Samples, 1024);
    // Both are seeded alike, so block size (32 against 1024) is the only difference between them.
    inSmallBlocks.lfo.seedRandom (7);
    inLargeBlocks.lfo.seedRandom (7);
    const auto small = inSmallBlocks.render (6 * 2048);
    const auto large = inLargeBlocks.render (6 * 2048);

    // Exact equality: the output must not depend on where block boundaries fall within a cycle.
    for (int i = 0; i < small.getNumSamples(); ++i)
        ASSERT_EQ (small.getSample (0, i), large.getSample (0, i)) << "sample " << i;

    // Within a cycle every step is the same (but for the ramp's float rounding), and none is
    // steeper than a glide across the whole range.
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        const auto first = cycle * 2048;
        // The first step of each cycle sets the slope that each later step in that cycle must
        // match within 1e-4. No step may exceed 2 / 2048 * 1.001, about 0.000977.
        const auto step = small.getSample (0, first + 1) - small.getSample (0, first);

        for (int i = first + 1; i < first + 2048; ++i)
        {
            const auto difference = small.getSample (0, i) - small.getSample (0, i - 1);
            ASSERT_NEAR (difference, step, 1.0e-4f) << "sample " << i;
            ASSERT_LE (std::abs (difference), steepestGlideStep (2048.0f)) << "sample " << i;
        }
    }

    // The ends of the first two cycles differ, so successive glides go to different targets.
    EXPECT_NE (small.getSample (0, 2047), small.getSample (0, 4095));
}

TEST (LFO, smoothRandomChangesRateWithoutAStep)
{
    TestLfo test ((int) LFOWave::smoothRandom, rateOf2048Samples, 256);
    const auto before = test.render (3000);
    // Doubling the rate halves the period to 1024 samples.
    test.rate = 2.0f * rateOf2048Samples;
    const auto after = test.render (3000);

    std::vector<float> output (before.getReadPointer (0), before.getReadPointer (0) + 3000);
    output.insert (output.end(), after.getReadPointer (0), after.getReadPointer (0) + 3000);

    // Across the join at sample 3000, and everywhere else, no step may exceed the steepest glide
    // of the shorter period: 2 / 1024 * 1.001, about 0.00196.
    for (size_t i = 1; i < output.size(); ++i)
        ASSERT_LE (std::abs (output[i] - output[i - 1]), steepestGlideStep (1024.0f)) << "sample " << i;
}

TEST (LFO, switchedToRandomMidCycleHoldsTheLastValueUntilTheNextCycle)
{
    TestLfo test ((int) LFOWave::sine, exactTableRate);
    // After 512 samples the sine is half-way through its cycle, where it reads 0.
    test.render (512);
    test.wave = (int) LFOWave::random;
    const auto output = test.render (1024);

    // Random keeps that 0 for the rest of the cycle and takes a new value only when the next cycle
    // starts, at output sample 512.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f);

    EXPECT_NE (output.getSample (0, 512), 0.0f);
}

TEST (LFO, waveOutsideTheListKeepsThePreviousWave)
{
    TestLfo test ((int) LFOWave::square, exactTableRate);
    test.render (512);
    // 9 is past the last wave, so square stays in use.
    test.wave = 9;
    const auto output = test.render (1024);

    // Half-way through its cycle, square is in its high half and reads 1. The next cycle starts at
    // output sample 512, so sample 600 reads -1.
    EXPECT_EQ (output.getSample (0, 0), 1.0f);
    EXPECT_EQ (output.getSample (0, 600), -1.0f);
}

TEST (LFO, syncedRatesFollowTheCyclesPerBar)
{
    // Index 3 is 1 BAR and gives 0.5 Hz at a tempo of 120.
    const float hzAt120[] = { 0.0625f, 0.125f, 0.25f, 0.5f, 1.5f, 1.0f, 0.75f, 3.0f, 2.0f, 1.5f, 6.0f, 4.0f, 3.0f,
                              12.0f, 8.0f, 6.0f, 24.0f, 16.0f, 12.0f, 48.0f, 32.0f, 24.0f, 96.0f, 64.0f, 48.0f };

    for (int index = 0; index < 25; ++index)
        EXPECT_FLOAT_EQ (syncedRateHz (index, 120.0f), hzAt120[index]) << syncedRateLabel (index);

    // Indices outside 0..24 fall back to the 1 BAR rate.
    EXPECT_FLOAT_EQ (syncedRateHz (25, 120.0f), 0.5f);
    EXPECT_FLOAT_EQ (syncedRateHz (-1, 120.0f), 0.5f);
    // Rates scale with tempo: at a tempo of 1, index 0 gives 0.0625 / 120 = 1/1920 Hz.
    EXPECT_FLOAT_EQ (syncedRateHz (0, 1.0f), 1.0f / 1920.0f);
    EXPECT_FLOAT_EQ (syncedRateHz (3, 1.0f), 1.0f / 240.0f);
}
