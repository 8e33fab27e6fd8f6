/*
 * Tests the DelayLine DSP class by rendering impulses, tones and noise through it and checking
 * where echoes land and how loud they are. The cases cover tanh saturation, the time limits of the
 * two-second memory, fractional delays, damping in the feedback path, modulation of time and
 * feedback, a later prepare at another rate, non-finite input and extreme input. TestLine wraps
 * the line and sets its modulation inputs again before every block, as a host processor would. The
 * last test compares the line bit for bit with ReferenceDelayLine, a sample-by-sample model built
 * from JUCE dsp parts. The value 0.76159 that recurs is tanh(1), the saturated echo of a unit
 * impulse.
 */
#include "DspTestSupport.h"
#include "dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qlon;

namespace
{
    // At this rate 10 ms is 441 samples, which is where most tests expect the first echo.
    constexpr double sampleRate = 44100.0;
    // Blocks never exceed this size, and every modulation source vector is this long, because each
    // block reads its source from index 0.
    constexpr int maxBlock = 512;

    using Block = juce::dsp::AudioBlock<float>;

    // A stereo delay line with a memory of two seconds, unity output gain from the first
    // sample, no feedback and no modulation.
    struct TestLine
    {
        explicit TestLine (double rate = sampleRate, int numChannels = 2)
        {
            line.setMaxDelaySeconds (2.0f);
            line.setAmpDecibels (0.0f);
            // Prepare comes last, after the maximum delay and the output gain are set.
            prepare (rate, numChannels);
        }

        void prepare (double rate, int numChannels = 2)
        {
            line.prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
            line.setFeedbackPercent (0.0f);
            // At 44100 Hz, 0.45 × 44100 = 19845, so the damping is 18000 Hz; at 22050 Hz it
            // becomes 9922.5 Hz, below half the rate (11025 Hz).
            line.setDampingHz (juce::jmin (18000.0f, (float) rate * 0.45f));
        }

        // Renders the signal in place, block by block; before each block the modulation
        // inputs are set again, as the processor does.
        void render (juce::AudioBuffer<float>& signal, int blockSize = maxBlock)
        {
            Block whole (signal);

            // The last block can be shorter: 2000 samples in blocks of 512 give 512, 512, 512 and
            // 464.
            for (int start = 0; start < signal.getNumSamples(); start += blockSize)
            {
                const auto length = juce::jmin (blockSize, signal.getNumSamples() - start);
                // The same source pointers are passed for every block, so each block reads its
                // modulation from the start of the source; blockSize must not exceed maxBlock, the
                // length of the sources.
                line.setTimeModulation (timeSource, timeDepthPercent);
                line.setFeedbackModulation (feedbackSource, feedbackDepthPercent);
                auto block = whole.getSubBlock ((size_t) start, (size_t) length);
                line.process (juce::dsp::ProcessContextReplacing<float> (block));
            }
        }

        DelayLine line;
        // A null source turns that kind of modulation off.
        const float* timeSource = nullptr;
        float timeDepthPercent = 0.0f;
        const float* feedbackSource = nullptr;
        float feedbackDepthPercent = 0.0f;
    };

    // The indices of the samples that are audible. (A time in milliseconds rarely gives
    // a whole number of samples in single precision; the fraction left over lets a trace
    // of an echo, far below this level, leak into the next sample.)
    std::vector<int> soundingSamples (const juce::AudioBuffer<float>& signal, int channel)
    {
        // Threshold 1e-4 (-80 dB): the interpolation remainders described above fall below it,
        // while a real echo shows.
        std::vector<int> indices;

        for (int i = 0; i < signal.getNumSamples(); ++i)
            if (std::abs (signal.getSample (channel, i)) > 1.0e-4f)
                indices.push_back (i);

        return indices;
    }

    float rms (const juce::AudioBuffer<float>& signal, int channel, int start, int length)
    {
        return signal.getRMSLevel (channel, start, length);
    }
}

struct FirstEchoCase
{
    float input;
    float echo;
};

void PrintTo (const FirstEchoCase& testCase, std::ostream* os)
{
    *os << "input " << testCase.input << ", echo " << testCase.echo;
}

class DelayLineFirstEcho : public ::testing::TestWithParam<FirstEchoCase> {};

// The line's output is only what it reads from memory, with no dry signal, so the impulse at
// sample 0 is silent and only the echo at 441 sounds.
TEST_P (DelayLineFirstEcho, isTheInputSaturatedOnceAtExactlyTheDelay)
{
    TestLine test;
    test.line.setTimeMs (10.0f);
    auto signal = dsptest::makeImpulse (2, 2000, GetParam().input);
    test.render (signal);

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (soundingSamples (signal, channel), std::vector<int> { 441 });
        EXPECT_NEAR (signal.getSample (channel, 441), GetParam().echo, 2.0e-5);
    }
}

// The echo is tanh of the input: tanh(0.5) = 0.46211 and tanh(1) = 0.76159. An input of 8 gives
// tanh(5) = 0.99991 rather than tanh(8), because the lookup table only covers -5 to 5 and clamps
// its input to that range.
INSTANTIATE_TEST_SUITE_P (TanhTable, DelayLineFirstEcho,
                          ::testing::Values (FirstEchoCase { 0.5f, 0.46211f },
                                             FirstEchoCase { 1.0f, 0.76159f },
                                             FirstEchoCase { -1.0f, -0.76159f },
                                             FirstEchoCase { 8.0f, 0.99991f }));

struct LimitCase
{
    float ms;
    int echoAt;
};

void PrintTo (const LimitCase& testCase, std::ostream* os)
{
    *os << testCase.ms << " ms, echo at " << testCase.echoAt;
}

class DelayLineTimeLimits : public ::testing::TestWithParam<LimitCase> {};

// The memory holds 2 × 44100 = 88200 samples and the delay is limited to 1 to 88199 samples; the
// 88300-sample signal reaches past the largest echo.
TEST_P (DelayLineTimeLimits, keepTheEchoInsideTheMemory)
{
    TestLine test;
    test.line.setTimeMs (GetParam().ms);
    auto signal = dsptest::makeImpulse (2, 88300, 0.5f);
    test.render (signal);

    EXPECT_EQ (soundingSamples (signal, 0), std::vector<int> { GetParam().echoAt });
}

INSTANTIATE_TEST_SUITE_P (Milliseconds, DelayLineTimeLimits,
                          ::testing::Values (LimitCase { 2000.0f, 88199 },
                                             LimitCase { 5000.0f, 88199 },
                                             LimitCase { 0.01f, 1 },
                                             LimitCase { 10.0f, 441 }));

TEST (DelayLine, fractionalDelayInterpolatesAcrossTheEndOfTheMemory)
{
    // 1 ms is 44.1 samples: the first echo is shared by two samples, and the earlier of
    // them reads the last memory position together with the first one.
    TestLine test;
    test.line.setTimeMs (1.0f);
    auto signal = dsptest::makeImpulse (2, 200, 1.0f);
    test.render (signal, 64);

    const auto echo = 0.76159f;
    // At sample 44 the read position is 44 - 44.1 = -0.1, which wraps to 88199.9; the line
    // interpolates 0.1 of position 88199 (still empty) with 0.9 of position 0 (the saturated
    // impulse), giving 0.9 × echo. At sample 45 the position is 0.9, which gives 0.1 × echo.
    EXPECT_EQ (soundingSamples (signal, 1), (std::vector<int> { 44, 45 }));
    EXPECT_NEAR (signal.getSample (1, 44), 0.9f * echo, 0.01f);
    EXPECT_NEAR (signal.getSample (1, 45), 0.1f * echo, 0.001f);
}

// A 5 kHz tone for 400 samples, with a 20 ms delay (882 samples) and full feedback, so the second
// echo starts at 1764.
TEST (DelayLine, dampingDarkensTheRepeatsButNeverTheFirstEcho)
{
    const auto tone = dsptest::makeBuffer (2, 8000, [] (int, int i)
    {
        return i < 400 ? 0.5f * std::sin ((float) i * juce::MathConstants<float>::twoPi * 5000.0f / 44100.0f) : 0.0f;
    });

    auto renderWithDamping = [&tone] (float hz)
    {
        TestLine test;
        test.line.setTimeMs (20.0f);
        test.line.setFeedbackPercent (100.0f);
        test.line.setDampingHz (hz);
        auto signal = tone;
        test.render (signal);
        return signal;
    };

    const auto dark = renderWithDamping (100.0f);
    const auto bright = renderWithDamping (18000.0f);
    const auto firstEcho = 882, secondEcho = 1764;

    // The first echo is read from memory before it passes through the damping filter, so both
    // renders match exactly there; only the recirculated repeats are filtered.
    for (int i = firstEcho; i < firstEcho + 400; ++i)
        ASSERT_EQ (dark.getSample (0, i), bright.getSample (0, i));

    // At 100 Hz the filter leaves under 5% of the 5 kHz repeat, while at 18000 Hz over 70%
    // survives one pass.
    EXPECT_LT (rms (dark, 0, secondEcho, 400), 0.05f * rms (dark, 0, firstEcho, 400));
    EXPECT_GT (rms (bright, 0, secondEcho, 400), 0.7f * rms (bright, 0, firstEcho, 400));
}

TEST (DelayLine, fullFeedbackRecirculatesWithinTheSaturatorsBound)
{
    TestLine test;
    test.line.setTimeMs (10.0f);
    test.line.setFeedbackPercent (100.0f);
    // Input peaks at 4; the saturator clamps at ±5, so no output can exceed tanh(5).
    auto signal = dsptest::makeBuffer (2, 441 * 40, [] (int, int i) { return i < 441 ? 4.0f * std::sin ((float) i * 0.3f) : 0.0f; });
    test.render (signal);

    EXPECT_LE (signal.getMagnitude (0, signal.getNumSamples()), std::tanh (5.0f));
    // After 39 trips round the 441-sample loop, the repeats must still be clearly audible.
    EXPECT_GT (rms (signal, 0, 441 * 39, 441), 0.1f);
}

struct TimeModulationCase
{
    float sourceValue;
    float depthPercent;
    float delaySamples;
};

void PrintTo (const TimeModulationCase& testCase, std::ostream* os)
{
    *os << "source " << testCase.sourceValue << ", depth " << testCase.depthPercent << " %" << ", delay " << testCase.delaySamples << " samples";
}

class DelayLineTimeModulation : public ::testing::TestWithParam<TimeModulationCase> {};

// Full-scale modulation moves the delay by (88200 - 2) / 2 = 44099 samples. Source 1 gives 441 +
// 44099; source 0.5 gives 441 + 22049.5; source -1 goes below 1 and is clamped to 1; source 4 goes
// past 88199 and is clamped to it.
TEST_P (DelayLineTimeModulation, movesTheDelayByHalfTheMemoryAtFullScale)
{
    TestLine test;
    test.line.setTimeMs (10.0f);
    // A constant source, so every block gets the same delay.
    const std::vector<float> source ((size_t) maxBlock, GetParam().sourceValue);
    test.timeSource = source.data();
    test.timeDepthPercent = GetParam().depthPercent;
    auto signal = dsptest::makeImpulse (2, 88300, 1.0f);
    test.render (signal);

    const auto expected = GetParam().delaySamples;
    const auto whole = (int) expected;
    const auto fraction = expected - (float) whole;
    // The whole sample takes 1 - fraction of the echo and the next takes the fraction: for
    // 22490.5, samples 22490 and 22491 each get 0.5 × 0.76159.
    EXPECT_NEAR (signal.getSample (0, whole), (1.0f - fraction) * 0.76159f, 1.0e-3f);

    if (fraction > 0.0f)
    {
        EXPECT_NEAR (signal.getSample (0, whole + 1), fraction * 0.76159f, 1.0e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P (EnvelopeLikeSources, DelayLineTimeModulation,
                          ::testing::Values (TimeModulationCase { 1.0f, 100.0f, 441.0f + 44099.0f },
                                             TimeModulationCase { 0.5f, 100.0f, 441.0f + 22049.5f },
                                             TimeModulationCase { -1.0f, 100.0f, 1.0f },
                                             TimeModulationCase { 4.0f, 100.0f, 88199.0f },
                                             TimeModulationCase { 1.0f, 0.0f, 441.0f }));

struct FeedbackModulationCase
{
    float feedbackPercent;
    float firstSourceSample;
    float depthPercent;
    float effectiveFeedbackPercent;
};

void PrintTo (const FeedbackModulationCase& testCase, std::ostream* os)
{
    *os << "feedback " << testCase.feedbackPercent << " %, source " << testCase.firstSourceSample << ", depth "
        << testCase.depthPercent << " %, effective " << testCase.effectiveFeedbackPercent << " %";
}

class DelayLineFeedbackModulation : public ::testing::TestWithParam<FeedbackModulationCase> {};

// Effective feedback is the set feedback plus depth × first source sample × 0.5, limited to 0 to
// 100%: 25% + 1 × 0.5 × 0.5 = 50%; 90% + 50% = 140%, which is limited to 100%; 50% + 0.5 × -1 ×
// 0.5 = 25%.
TEST_P (DelayLineFeedbackModulation, takesTheSourcesFirstSampleForTheWholeBlock)
{
    // The rest of each source block differs from its first sample, so a line that read
    // any other sample would diverge from the reference.
    std::vector<float> source ((size_t) maxBlock, -1.0f);
    source[0] = GetParam().firstSourceSample;

    TestLine modulated, reference;
    // 0.25 ms is about 11 samples, so the impulse recirculates many times within the 1000 samples.
    for (auto* test : { &modulated, &reference })
        test->line.setTimeMs (0.25f);

    modulated.line.setFeedbackPercent (GetParam().feedbackPercent);
    modulated.feedbackSource = source.data();
    modulated.feedbackDepthPercent = GetParam().depthPercent;
    reference.line.setFeedbackPercent (GetParam().effectiveFeedbackPercent);

    auto signal = dsptest::makeImpulse (2, 1000, 1.0f);
    auto expected = signal;
    // Blocks of 64 give about 16 blocks, so the source's first sample is applied to every block.
    modulated.render (signal, 64);
    reference.render (expected, 64);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (signal.getSample (0, i), expected.getSample (0, i)) << "at sample " << i;

    // Checks the reference is not silent after sample 100, so the equality above is not just two
    // silent signals agreeing.
    EXPECT_GT (expected.getMagnitude (0, 100, 900), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (LfoLikeSources, DelayLineFeedbackModulation,
                          ::testing::Values (FeedbackModulationCase { 25.0f, 0.5f, 100.0f, 50.0f },
                                             FeedbackModulationCase { 90.0f, 1.0f, 100.0f, 100.0f },
                                             FeedbackModulationCase { 50.0f, -1.0f, 50.0f, 25.0f },
                                             FeedbackModulationCase { 50.0f, 1.0f, 0.0f, 50.0f }));

TEST (DelayLine, prepareAtALowerRateStartsAnEmptyShorterMemory)
{
    TestLine test (48000.0);
    test.line.setTimeMs (10.0f);
    // Noise fills the 48 kHz memory first, so any noise left after the new prepare would show up
    // as sounding samples.
    auto noise = dsptest::makeNoise (2, 48000, 0.5f, 3);
    test.render (noise);

    test.prepare (22050.0);
    test.line.setTimeMs (10.0f);
    auto signal = dsptest::makeImpulse (2, 5000, 1.0f);
    test.render (signal);

    for (int channel = 0; channel < 2; ++channel)
    {
        // At 22050 Hz, 10 ms is 220.5 samples, so the echo is split half and half over samples 220
        // and 221; no other sample sounds, so the old memory is gone.
        EXPECT_EQ (soundingSamples (signal, channel), (std::vector<int> { 220, 221 }));
        EXPECT_NEAR (signal.getSample (channel, 220), 0.5f * 0.76159f, 1.0e-3f);
    }
}

struct NyquistCase
{
    double sampleRate;
    float dampingHz;
};

void PrintTo (const NyquistCase& testCase, std::ostream* os)
{
    *os << testCase.sampleRate << " Hz, damping " << testCase.dampingHz << " Hz";
}

class DelayLineDampingAtNyquist : public ::testing::TestWithParam<NyquistCase> {};

// The damping is set at or above half the rate: 16000 Hz at 32 kHz is exactly half, 18000 Hz is
// past it, and 11024 Hz is just below 11025 Hz. It overrides the value TestLine chose. With 50%
// feedback the repeats must stay finite and fade below 1e-4 by the second half of the second.
TEST_P (DelayLineDampingAtNyquist, keepsEchoesDecaying)
{
    TestLine test (GetParam().sampleRate);
    test.line.setTimeMs (5.0f);
    test.line.setFeedbackPercent (50.0f);
    test.line.setDampingHz (GetParam().dampingHz);
    auto signal = dsptest::makeImpulse (2, (int) GetParam().sampleRate, 1.0f);
    test.render (signal);

    EXPECT_TRUE (dsptest::allFinite (signal, 0, signal.getNumSamples()));
    EXPECT_LT (signal.getMagnitude (0, signal.getNumSamples() / 2, signal.getNumSamples() / 2), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (LowSampleRates, DelayLineDampingAtNyquist,
                          ::testing::Values (NyquistCase { 32000.0, 16000.0f },
                                             NyquistCase { 32000.0, 18000.0f },
                                             NyquistCase { 36000.0, 18000.0f },
                                             NyquistCase { 22050.0, 11024.0f }));

TEST (DelayLine, treatsNonFiniteInputAndSourcesAsSilence)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    const std::vector<float> badValues { nan, infinity, -infinity };

    auto signal = dsptest::makeNoise (2, 4096, 0.5f, 11);
    auto cleaned = signal;
    std::vector<float> timeSource (maxBlock, 0.3f), feedbackSource (maxBlock, 0.2f);
    auto cleanTimeSource = timeSource, cleanFeedbackSource = feedbackSource;

    // 300 positions, 7i + 3, up to sample 2096, alternating between the channels and cycling
    // through NaN, +inf and -inf; the reference gets zeros at the same places.
    for (size_t i = 0; i < 300; ++i)
    {
        const auto position = (int) (7 * i + 3);
        signal.setSample ((int) i % 2, position, badValues[i % badValues.size()]);
        cleaned.setSample ((int) i % 2, position, 0.0f);
    }

    timeSource[17] = nan;
    cleanTimeSource[17] = 0.0f;
    // The feedback source is corrupted at index 0 because only a block's first sample is read for
    // feedback.
    feedbackSource[0] = infinity;
    cleanFeedbackSource[0] = 0.0f;

    auto renderWith = [] (juce::AudioBuffer<float>& input, const std::vector<float>& timeModulation,
                          const std::vector<float>& feedbackModulation)
    {
        TestLine test;
        test.line.setTimeMs (3.0f);
        test.line.setFeedbackPercent (90.0f);
        test.timeSource = timeModulation.data();
        // With 1% depth a source of 0.3 moves the delay by about 44099 × 0.003 ≈ 132 samples.
        test.timeDepthPercent = 1.0f;
        test.feedbackSource = feedbackModulation.data();
        test.feedbackDepthPercent = 100.0f;
        test.render (input, 256);
    };

    renderWith (signal, timeSource, feedbackSource);
    renderWith (cleaned, cleanTimeSource, cleanFeedbackSource);

    // Bit-for-bit equality: each bad value must act exactly like a zero, with no trace left in the
    // memory or the filter state.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (channel, i), cleaned.getSample (channel, i)) << channel << ", " << i;
}

TEST (DelayLine, absurdlyLargeInputSaturatesLikeAnyLoudSample)
{
    TestLine test;
    test.line.setTimeMs (1.0f);
    test.line.setFeedbackPercent (100.0f);
    // 1e30 and -3e38 are near the float maximum; with full feedback the output must stay finite
    // and within the saturator's bound.
    auto signal = dsptest::makeBuffer (2, 2048, [] (int, int i) { return i == 0 ? 1.0e30f : (i == 1 ? -3.0e38f : 0.0f); });
    test.render (signal);

    EXPECT_TRUE (dsptest::allFinite (signal, 0, signal.getNumSamples()));
    EXPECT_LE (signal.getMagnitude (0, signal.getNumSamples()), std::tanh (5.0f));
}

// The delay line written as its algorithm reads, sample by sample, from the framework's
// own parts: the lookup-table tanh, the first-order IIR low-pass and the gain. The
// optimised line must give the same samples, bit for bit.
class ReferenceDelayLine
{
public:
    // The memory is twice the rate long and at least 2 samples: 88200 at 44100 Hz. The saturator
    // is a 1024-point table of tanh over -5 to 5.
    ReferenceDelayLine (double rate, int numChannels)
        : length (juce::jmax (2, (int) ((float) rate * 2.0f))),
          rateAsFloat ((float) rate),
          memory ((size_t) numChannels, std::vector<float> ((size_t) length, 0.0f)),
          filters ((size_t) numChannels),
          saturator ([] (float x) { return std::tanh (x); }, -5.0f, 5.0f, 1024)
    {
        amp.setGainDecibels (0.0f);
        // The gain ramps over 0.06 s, so a gain change from set spreads across the following
        // samples and blocks.
        amp.setRampDurationSeconds (0.06);
        amp.prepare ({ rate, (juce::uint32) maxBlock, (juce::uint32) numChannels });
    }

    void set (float ms, float feedbackPercent, float dampingHz, float ampDb)
    {
        const auto samples = ms * 0.001f * rateAsFloat;
        // The delay in samples is limited to 1 to length - 1, the same range the modulated delays
        // use.
        delayTime = samples < 1.0f ? 1.0f : juce::jmin (samples, (float) (length - 1));
        feedback = proportion (feedbackPercent);
        // One coefficient set is shared by all the channel filters; each filter keeps its own
        // state.
        const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (rateAsFloat, dampingHz);

        for (auto& filter : filters)
            filter.coefficients = coefficients;

        amp.setGainDecibels (ampDb);
    }

    // Percentages become proportions limited to 0..1.
    static float proportion (float percent) { return juce::jlimit (0.0f, 1.0f, percent * 0.01f); }

    void process (Block block, const float* timeSource, float timeDepthPercent, const float* feedbackSource,
                  float feedbackDepthPercent)
    {
        const auto n = (int) block.getNumSamples();
        const auto timeDepth = proportion (timeDepthPercent);
        const auto feedbackDepth = proportion (feedbackDepthPercent);
        std::vector<float> delays ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            auto d = delayTime;

            // The span is (length - 2) / 2 samples at full scale: 44099 at 44100 Hz.
            if (timeSource != nullptr)
                d = d + (float) ((length - 1) - 1) * 0.5f * (timeSource[i] * timeDepth);

            delays[(size_t) i] = d < 1.0f ? 1.0f : juce::jmin (d, (float) (length - 1));
        }

        auto fb = feedback;

        // Feedback comes from the source's first sample only, once per block.
        if (feedbackSource != nullptr)
            fb = juce::jlimit (0.0f, 1.0f, feedback + feedbackDepth * feedbackSource[0] * 0.5f);

        // The channels share one write position; a channel the block lacks keeps its memory.
        const auto blockStart = writePosition;

        // Each channel starts at the block's shared write position; the last channel processed
        // sets where the next block starts.
        for (size_t j = 0; j < block.getNumChannels(); ++j)
        {
            auto* x = block.getChannelPointer (j);
            auto& mem = memory[j];
            auto w = blockStart;

            for (int i = 0; i < n; ++i)
            {
                auto p = (float) w - delays[(size_t) i];

                // The read position wraps into 0 to length; with delays of 1 to length - 1 a
                // single step is enough.
                while (p < 0.0f)
                    p += (float) length;

                while (p >= (float) length)
                    p -= (float) length;

                const auto k = (int) p;
                const auto f = p - (float) k;
                // At the last position the interpolation partner wraps to position 0.
                const auto next = p < (float) (length - 1) ? k + 1 : 0;
                // The complement 1 - f is computed in double and then rounded to float; changing
                // this precision can change the last bit and fail the bit-for-bit test.
                const auto r = f * mem[(size_t) next] + (float) (1.0 - (double) f) * mem[(size_t) k];
                const auto y = filters[j].processSample (r);
                // The write follows the read at the same position, so with a delay of 1 the read
                // gets the sample written one step earlier in this block.
                mem[(size_t) w] = saturator.processSample (y * fb + x[i]);

                if (++w >= length)
                    w = 0;

                // The output is the interpolated read before the damping filter; only the memory
                // is fed through the filter and the saturator.
                x[i] = r;
            }

            // Flushes tiny values from the filter state after each channel's block.
            filters[j].snapToZero();
            writePosition = w;
        }

        // The gain is applied to the whole block after every channel is done.
        amp.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

private:
    int length;
    float rateAsFloat;
    std::vector<std::vector<float>> memory;
    int writePosition = 0;
    std::vector<juce::dsp::IIR::Filter<float>> filters;
    juce::dsp::LookupTableTransform<float> saturator;
    juce::dsp::Gain<float> amp;
    float delayTime = 441.0f;
    float feedback = 0.0f;
};

TEST (DelayLine, givesTheSamplesOfTheSampleBySampleAlgorithm)
{
    // Random settings per block: short and long delays (down to one sample, where the
    // echo reads what the same block wrote), modulation, feedback, damping, gain ramps,
    // block lengths, and blocks on one channel only, which leave the other channel's
    // memory as it was.
    juce::Random random (20240611);
    TestLine test;
    ReferenceDelayLine reference (sampleRate, 2);
    auto input = dsptest::makeNoise (2, maxBlock, 0.8f, 5);
    std::vector<float> timeSource ((size_t) maxBlock), feedbackSource ((size_t) maxBlock);

    for (int blockIndex = 0; blockIndex < 600; ++blockIndex)
    {
        // Half of the blocks use delays under 3 ms (under about 132 samples, down to below one
        // sample, which is clamped to 1); the rest use up to 2000 ms.
        const auto ms = random.nextBool() ? random.nextFloat() * 3.0f : random.nextFloat() * 2000.0f;
        const auto feedbackPercent = random.nextFloat() * 100.0f;
        const auto dampingHz = 100.0f + random.nextFloat() * 17900.0f;
        const auto ampDb = -24.0f + random.nextFloat() * 30.0f;
        const auto timeDepthPercent = random.nextBool() ? random.nextFloat() * 100.0f : 0.0f;
        const auto feedbackDepthPercent = random.nextFloat() * 100.0f;
        const auto rate = random.nextFloat() * 0.01f;

        for (int i = 0; i < maxBlock; ++i)
        {
            // Amplitude 1.2 goes past full scale, so the modulated delays also reach the clamps.
            timeSource[(size_t) i] = std::sin ((float) (blockIndex * maxBlock + i) * rate) * 1.2f;
            feedbackSource[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        }

        const auto numSamples = 1 + random.nextInt (maxBlock);
        // About one block in ten is processed on channel 0 only.
        const auto numChannels = random.nextInt (10) == 0 ? 1 : 2;
        const auto* timeInput = timeDepthPercent > 0.0f ? timeSource.data() : nullptr;
        const auto* feedbackInput = random.nextBool() ? feedbackSource.data() : nullptr;

        // The line gets its settings one by one through its setters, while the reference gets them
        // all in a single call to set.
        test.line.setTimeModulation (timeInput, timeDepthPercent);
        test.line.setFeedbackModulation (feedbackInput, feedbackDepthPercent);
        test.line.setTimeMs (ms);
        test.line.setFeedbackPercent (feedbackPercent);
        test.line.setDampingHz (dampingHz);
        test.line.setAmpDecibels (ampDb);
        reference.set (ms, feedbackPercent, dampingHz, ampDb);

        auto actual = input;
        auto expected = input;
        auto actualBlock = Block (actual).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) numSamples);
        auto expectedBlock = Block (expected).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) numSamples);
        test.line.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));
        reference.process (expectedBlock, timeInput, timeDepthPercent, feedbackInput, feedbackDepthPercent);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "block " << blockIndex << ", channel " << channel << ", sample " << i;

        // New noise, seeded by the block index, for each following block.
        input = dsptest::makeNoise (2, maxBlock, 0.8f, blockIndex);
    }
}
