#include "DspTestSupport.h"
#include "dsp/EnvelopeFollowers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qlon;

namespace
{
    constexpr double sampleRate = 44100.0;

    // Follower 0 of the pair with the given settings; follower 1 keeps its defaults.
    struct TestFollower
    {
        TestFollower (float sensitivityDb, float attackMs, float releaseMs)
        {
            followers.prepare ({ sampleRate, 512, 2 });
            set (0, sensitivityDb, attackMs, releaseMs);
        }

        void set (size_t follower, float sensitivityDb, float attackMs, float releaseMs)
        {
            followers.setSensitivityDecibels (follower, sensitivityDb);
            followers.setAttackMs (follower, attackMs);
            followers.setReleaseMs (follower, releaseMs);
        }

        // Follows the signal in blocks of 512; returns a follower's envelope (channel 0)
        // and its inversion (channel 1).
        juce::AudioBuffer<float> follow (const juce::AudioBuffer<float>& dry, size_t follower = 0)
        {
            return followBoth (dry)[follower];
        }

        std::array<juce::AudioBuffer<float>, 2> followBoth (const juce::AudioBuffer<float>& dry)
        {
            std::array<juce::AudioBuffer<float>, 2> result;

            for (auto& envelope : result)
                envelope.setSize (2, dry.getNumSamples());

            const juce::dsp::AudioBlock<const float> whole (dry);

            for (int start = 0; start < dry.getNumSamples(); start += 512)
            {
                const auto length = juce::jmin (512, dry.getNumSamples() - start);
                followers.process (whole.getSubBlock ((size_t) start, (size_t) length));

                for (size_t follower = 0; follower < result.size(); ++follower)
                    for (int channel = 0; channel < 2; ++channel)
                        result[follower].copyFrom (channel, start, followers.getSourceBuffer (follower), channel, 0, length);
            }

            return result;
        }

        EnvelopeFollowers followers;
    };
}

TEST (EnvelopeFollowers, attackOfOneMillisecondRisesByTheCoefficientOfFortyFourSamples)
{
    TestFollower test (0.0f, 1.0f, 60.0f);
    const auto envelope = test.follow (dsptest::makeBuffer (2, 3, [] (int, int) { return 1.0f; }));

    const auto attack = std::exp (-1.0 / 44.1);
    EXPECT_NEAR (attack, 0.97758, 1.0e-5);
    EXPECT_NEAR (envelope.getSample (0, 0), 1.0 - attack, 1.0e-6);
    EXPECT_NEAR (envelope.getSample (0, 1), (1.0 - attack) * (1.0 + attack), 1.0e-6);
}

TEST (EnvelopeFollowers, settlesAtTheMeanChannelMagnitudeTimesTheSensitivity)
{
    // The left channel alone at 0.8 averages to 0.4 over the two channels; +6 dB doubles it.
    TestFollower test (6.0206f, 10.0f, 60.0f);
    const auto envelope = test.follow (dsptest::makeBuffer (2, 44100, [] (int channel, int i)
    {
        return channel == 0 ? (i % 2 == 0 ? 0.8f : -0.8f) : 0.0f;
    }));

    EXPECT_NEAR (envelope.getSample (0, 44099), 0.8f, 1.0e-4f);
}

TEST (EnvelopeFollowers, fallsWithTheReleaseCoefficientInSilence)
{
    TestFollower test (0.0f, 1.0f, 10.0f);
    auto signal = dsptest::makeBuffer (2, 4000, [] (int, int i) { return i < 2000 ? 0.5f : 0.0f; });
    const auto envelope = test.follow (signal);

    const auto release = std::exp (-1.0 / 441.0);

    for (int i = 2001; i < 2100; ++i)
        EXPECT_NEAR (envelope.getSample (0, i) / envelope.getSample (0, i - 1), release, 1.0e-6);
}

// Each level follows from the last one with the attack coefficient where the magnitude is
// above it and the release coefficient otherwise. Magnitudes that fall between the last
// two levels, rising and falling, check that the direction comes from the last level
// alone: the follower matches the rule stepped here sample by sample.
TEST (EnvelopeFollowers, aMagnitudeBetweenTheLastTwoLevelsTakesTheDirectionOfTheLastOne)
{
    constexpr float attackMs = 1.0f, releaseMs = 10.0f;
    const auto coefficientOf = [] (float ms) { return (float) std::exp (-1.0 / (double) ((float) sampleRate * ms * 0.001f)); };
    const auto attack = coefficientOf (attackMs), release = coefficientOf (releaseMs);
    const auto nextLevel = [&] (float level, float magnitude)
    {
        const auto coefficient = magnitude > level ? attack : release;
        return (float) ((double) (level * coefficient) + (1.0 - (double) coefficient) * magnitude);
    };

    constexpr int numSamples = 3000;
    std::vector<float> magnitudes, levels;
    auto beforeLast = 0.0f, last = 0.0f;
    auto between = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        // Stretches that push the level up, then down, every third magnitude lying
        // between the two levels before it.
        const auto push = (i / 300) % 2 == 0 ? 1.0f : 0.0f;
        const auto magnitude = i % 3 == 2 ? beforeLast + (last - beforeLast) * 0.5f : push;
        between += (magnitude > beforeLast) != (magnitude > last) ? 1 : 0;
        magnitudes.push_back (magnitude);
        beforeLast = last;
        last = nextLevel (last, magnitude);
        levels.push_back (last);
    }

    ASSERT_GT (between, 500);

    TestFollower test (0.0f, attackMs, releaseMs);
    const auto envelope = test.follow (dsptest::makeBuffer (2, numSamples, [&magnitudes] (int channel, int i)
    {
        return channel == 0 ? magnitudes[(size_t) i] : -magnitudes[(size_t) i];
    }));

    for (int i = 0; i < numSamples; ++i)
        ASSERT_EQ (envelope.getSample (0, i), levels[(size_t) i]) << i;
}

struct InversionCase
{
    float input;
    float sensitivityDb;
    float inverted;
};

void PrintTo (const InversionCase& testCase, std::ostream* os)
{
    *os << "input " << testCase.input << ", sensitivity " << testCase.sensitivityDb << " dB, inverted " << testCase.inverted;
}

class EnvelopeFollowerInversion : public ::testing::TestWithParam<InversionCase> {};

TEST_P (EnvelopeFollowerInversion, isOneMinusTheEnvelopeLimitedToOne)
{
    TestFollower test (GetParam().sensitivityDb, 1.0f, 10.0f);
    const auto input = GetParam().input;
    const auto envelope = test.follow (dsptest::makeBuffer (2, 22050, [input] (int, int) { return input; }));

    EXPECT_NEAR (envelope.getSample (1, 22049), GetParam().inverted, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Levels, EnvelopeFollowerInversion,
                          ::testing::Values (InversionCase { 0.0f, 0.0f, 1.0f },
                                             InversionCase { 0.25f, 0.0f, 0.75f },
                                             InversionCase { 0.5f, 24.0f, 0.0f }));

TEST (EnvelopeFollowers, exceedsOneOnLoudInputWithHighSensitivity)
{
    TestFollower test (24.0f, 1.0f, 10.0f);
    const auto envelope = test.follow (dsptest::makeBuffer (2, 22050, [] (int, int) { return 0.5f; }));

    EXPECT_NEAR (envelope.getSample (0, 22049), 0.5f * juce::Decibels::decibelsToGain (24.0f), 1.0e-3f);
}

TEST (EnvelopeFollowers, countsNonFiniteSamplesAsSilence)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    auto signal = dsptest::makeNoise (2, 8192, 0.5f, 9);
    auto cleaned = signal;

    // A sample whose mean magnitude is not finite counts as silence on every channel;
    // 3e38 is finite itself but overflows once scaled by the sensitivity.
    const float badValues[] = { nan, infinity, -infinity, 3.0e38f };

    for (int i = 100, k = 0; i < 3000; i += 37, ++k)
    {
        signal.setSample (k % 2, i, badValues[k % 4]);
        cleaned.setSample (0, i, 0.0f);
        cleaned.setSample (1, i, 0.0f);
    }

    TestFollower bad (24.0f, 1.0f, 250.0f);
    TestFollower clean (24.0f, 1.0f, 250.0f);
    const auto envelope = bad.follow (signal);
    const auto expected = clean.follow (cleaned);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (envelope.getSample (channel, i), expected.getSample (channel, i)) << channel << ", " << i;
}

TEST (EnvelopeFollowers, eachFollowsTheInputWithItsOwnSettings)
{
    // The same two settings on swapped followers give the same two envelopes, swapped:
    // stepping side by side, neither follower takes anything from the other.
    const auto signal = dsptest::makeNoise (2, 6000, 0.7f, 12);
    TestFollower forward (12.0f, 1.0f, 40.0f), swapped (-6.0f, 20.0f, 200.0f);
    forward.set (1, -6.0f, 20.0f, 200.0f);
    swapped.set (1, 12.0f, 1.0f, 40.0f);
    const auto a = forward.followBoth (signal);
    const auto b = swapped.followBoth (signal);

    for (size_t follower = 0; follower < 2; ++follower)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (a[follower].getSample (channel, i), b[1 - follower].getSample (channel, i)) << follower << ", " << i;

    EXPECT_GT (std::abs (a[0].getSample (0, 5999) - a[1].getSample (0, 5999)), 0.1f);
}
