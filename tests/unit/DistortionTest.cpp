/*
 * Checks the Distortion stage's four curve types against double-precision reference curves
 * followed by the stage's 5 Hz high-pass. The distort helper runs a fresh Distortion over a copy
 * of a buffer in blocks, setting type and drive again before every block. Single-sample runs from
 * a cleared state isolate pre-gain, bias and curve shape, because each output is the high-pass's
 * first coefficient times the shaped sample. Longer runs cover silence, clipping of a sine,
 * recovery after non-finite input and limiting of out-of-range type indices. The last suite holds
 * the fast curve functions to within one or two floats of the library and double-precision
 * results.
 */
#include "DspTestSupport.h"
#include "dsp/Distortion.h"
#include "dsp/FastCurves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace qlon;

namespace
{
    // Used both to prepare the stage and to build the reference high-pass, so the expected first
    // coefficient is computed at the rate the stage runs at.
    constexpr double sampleRate = 44100.0;

    // The first coefficient of the chains' 5 Hz high-pass: from a cleared state, the
    // first output sample is this times the shaped first input sample.
    float highPassGain()
    {
        // The coefficients are normalised by a0, so element 0 is b0. The expectation only holds
        // while this frequency and the Q of 1/√2 are the ones the stage's high-pass uses.
        return juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, 5.0f, 0.70710677f)->getRawCoefficients()[0];
    }

    // The curves of the four types, in double precision.
    double curve (DistortionType type, double u)
    {
        // Any value outside the four enumerators falls through to the 0.0 at the end.
        switch (type)
        {
            // At full drive the soft clip's pre-gain is 2, so x = 1 gives u = 2 and 2 - 8/6 ≈
            // 0.667. The cubic peaks at u = √2 and turns back beyond it.
            case DistortionType::softClip:  return u - u * u * u / 6.0;
            case DistortionType::hardClip:  return juce::jlimit (-1.0, 1.0, u);
            case DistortionType::overdrive: return std::tanh (u);
            case DistortionType::foldover:  return std::sin (u);
        }

        return 0.0;
    }

    double bias (DistortionType type)
    {
        // The offset is added after the pre-gain and before the curve. With silent input this is
        // the whole argument: tanh (0.4) ≈ 0.37995 and sin (0.2) ≈ 0.19867, the resting outputs in
        // the silence cases.
        return type == DistortionType::overdrive ? 0.4 : (type == DistortionType::foldover ? 0.2 : 0.0);
    }

    // The signal is taken by value and processed in place, so the caller's buffer is untouched. A
    // signal shorter than blockSize is one short block; a one-sample buffer gives a single block
    // of length 1.
    juce::AudioBuffer<float> distort (int type, float drivePercent, juce::AudioBuffer<float> signal, int blockSize = 512)
    {
        Distortion distortion;
        distortion.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) signal.getNumChannels() });
        juce::dsp::AudioBlock<float> whole (signal);

        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            auto block = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (blockSize, signal.getNumSamples() - start));
            distortion.setType (type);
            distortion.setDrivePercent (drivePercent);
            distortion.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        return signal;
    }
}

// The pre-gain the stage is expected to apply for one type at one drive setting.
struct PreGainCase
{
    DistortionType type;
    float drivePercent;
    double preGain;
};

// Lets gtest print a readable parameter instead of raw bytes.
void PrintTo (const PreGainCase& testCase, std::ostream* os)
{
    *os << "type " << (int) testCase.type << ", drive " << testCase.drivePercent << " %" << ", pre-gain " << testCase.preGain;
}

class DistortionPreGain : public ::testing::TestWithParam<PreGainCase> {};

TEST_P (DistortionPreGain, followsTheDriveRangeOfTheType)
{
    const auto [type, drivePercent, preGain] = GetParam();
    // Kept small so every pre-gained argument stays inside the curves' near-linear region. Hard
    // clip at 9 × 0.01 = 0.09 stays well inside ±1, and overdrive at 20 × 0.01 + 0.4 = 0.6 stays
    // short of tanh's saturation.
    const auto x = 0.01f;
    const auto output = distort ((int) type, drivePercent, dsptest::makeBuffer (2, 1, [x] (int, int) { return x; }));

    const auto expected = highPassGain() * curve (type, preGain * x + bias (type));
    // Mostly relative tolerance; the absolute 1e-9 keeps it from shrinking to zero if an expected
    // value were zero.
    EXPECT_NEAR (output.getSample (0, 0), expected, 1.0e-6 * std::abs (expected) + 1.0e-9);
    // Both channels get the same input, so they must give bit-identical output.
    EXPECT_EQ (output.getSample (1, 0), output.getSample (0, 0));
}

// At half drive the expected gains fit 1 + d for soft clip (1.5), 9^d for hard clip (3) and 1 +
// 19d² for overdrive and foldover (5.75), where d is drive as a fraction.
INSTANTIATE_TEST_SUITE_P (TypesAndDrives, DistortionPreGain,
                          ::testing::Values (PreGainCase { DistortionType::softClip, 0.0f, 1.0 },
                                             PreGainCase { DistortionType::hardClip, 0.0f, 1.0 },
                                             PreGainCase { DistortionType::overdrive, 0.0f, 1.0 },
                                             PreGainCase { DistortionType::foldover, 0.0f, 1.0 },
                                             PreGainCase { DistortionType::softClip, 50.0f, 1.5 },
                                             PreGainCase { DistortionType::hardClip, 50.0f, 3.0 },
                                             PreGainCase { DistortionType::overdrive, 50.0f, 5.75 },
                                             PreGainCase { DistortionType::foldover, 50.0f, 5.75 },
                                             PreGainCase { DistortionType::softClip, 100.0f, 2.0 },
                                             PreGainCase { DistortionType::hardClip, 100.0f, 9.0 },
                                             PreGainCase { DistortionType::overdrive, 100.0f, 20.0 },
                                             PreGainCase { DistortionType::foldover, 100.0f, 20.0 }));

// restingOutput is the curve at its bias with zero input, before the high-pass's first coefficient
// is applied.
struct SilenceCase
{
    DistortionType type;
    double restingOutput;
};

void PrintTo (const SilenceCase& testCase, std::ostream* os)
{
    *os << "type " << (int) testCase.type << ", resting at " << testCase.restingOutput;
}

class DistortionSilence : public ::testing::TestWithParam<SilenceCase> {};

TEST_P (DistortionSilence, givesSilenceOrAnOffsetTheHighPassRemoves)
{
    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    // Drive is irrelevant here: pre-gain times zero is zero, so only the bias reaches the curve.
    const auto result = distort ((int) GetParam().type, 100.0f, silence);

    EXPECT_NEAR (result.getSample (0, 0), highPassGain() * GetParam().restingOutput, 5.0e-6);
    // Below -60 dB after half a second; single precision leaves the 5 Hz filter a
    // residue of about 1e-4 rather than an exact zero.
    EXPECT_LT (result.getMagnitude (22050, 22050), 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Types, DistortionSilence,
                          ::testing::Values (SilenceCase { DistortionType::softClip, 0.0 },
                                             SilenceCase { DistortionType::hardClip, 0.0 },
                                             SilenceCase { DistortionType::overdrive, 0.37995 },
                                             SilenceCase { DistortionType::foldover, 0.19867 }));

// A step of 0.0712 rad per sample is a sine of about 500 Hz at 44.1 kHz.
TEST (Distortion, hardClipAtFullDriveSquaresAFullScaleSine)
{
    const auto sine = dsptest::makeBuffer (2, 44100, [] (int, int i) { return std::sin ((float) i * 0.0712f); });
    // At full drive the hard clip's pre-gain is 9, so the output sits at ±1 wherever |sin| > 1/9,
    // roughly 93 % of the time.
    const auto output = distort ((int) DistortionType::hardClip, 100.0f, sine);

    auto flat = 0;

    // Only the second half-second is measured, after the high-pass has settled from its start-up.
    for (int i = 22050; i < 44100; ++i)
        flat += std::abs (output.getSample (0, i)) > 0.95f ? 1 : 0;

    // The high-pass lets the flat tops droop and overshoot by a few per cent.
    EXPECT_NEAR (output.getMagnitude (0, 22050, 22050), 1.0f, 0.05f);
    // At least 17640 of the 22050 samples must be near full scale, leaving margin under the ideal
    // of about 93 % for high-pass droop.
    EXPECT_GT (flat, 22050 * 8 / 10);
}

TEST (Distortion, softClipCurveIsTheCubicWithinFloatRounding)
{
    // u - u³/6 with u³ from the single-precision power function, over the whole range
    // the curve covers at full drive, including where it turns back beyond √2.
    const auto gain = highPassGain();

    // 241 single-sample runs, x from -1.2 to 1.2 in steps of 0.01. At x = 1.2, u = 2.4 gives 2.4 -
    // 2.304 = 0.096, past the curve's peak.
    for (int step = -120; step <= 120; ++step)
    {
        const auto x = (float) step / 100.0f;
        const auto output = distort ((int) DistortionType::softClip, 100.0f, dsptest::makeBuffer (1, 1, [x] (int, int) { return x; }));
        const auto u = 2.0f * x;
        const auto expected = gain * (u - std::pow (u, 3.0f) / 6.0f);
        // The tolerance is purely relative, so at x = 0 the output must be exactly zero.
        EXPECT_NEAR (output.getSample (0, 0), expected, 4.0f * std::numeric_limits<float>::epsilon() * std::abs (expected)) << "x = " << x;
    }
}

class DistortionAfterBadInput : public ::testing::TestWithParam<DistortionType> {};

TEST_P (DistortionAfterBadInput, isFiniteAgainFromTheNextBlock)
{
    // Only a mix mode outside the list lets such samples reach the stage; the high-pass
    // states they spoil are cleared at the end of the block.
    auto signal = dsptest::makeNoise (2, 1024, 0.5f, 6);
    signal.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    signal.setSample (1, 200, std::numeric_limits<float>::infinity());
    // 1e30 is finite but large enough to overflow once multiplied by the drive and filter.
    signal.setSample (0, 300, 1.0e30f);
    const auto output = distort ((int) GetParam(), 100.0f, signal);

    EXPECT_TRUE (dsptest::allFinite (output, 512, 512));
    EXPECT_LT (output.getMagnitude (512, 512), 100.0f);
}

INSTANTIATE_TEST_SUITE_P (Types, DistortionAfterBadInput,
                          ::testing::Values (DistortionType::softClip, DistortionType::hardClip,
                                             DistortionType::overdrive, DistortionType::foldover));

struct OutsideTypeCase
{
    int type;
    DistortionType limitedTo;
};

void PrintTo (const OutsideTypeCase& testCase, std::ostream* os)
{
    *os << "index " << testCase.type << ", limited to " << (int) testCase.limitedTo;
}

class DistortionTypeOutsideTheList : public ::testing::TestWithParam<OutsideTypeCase> {};

// Both runs use the same noise and drive, so any type other than the limited one shows up as a
// mismatch.
TEST_P (DistortionTypeOutsideTheList, isLimitedToTheNearestType)
{
    const auto noise = dsptest::makeNoise (2, 2048, 0.7f, 4);
    const auto output = distort (GetParam().type, 60.0f, noise);
    const auto expected = distort ((int) GetParam().limitedTo, 60.0f, noise);

    // Exact equality over channel 1: the out-of-range index must select exactly the same
    // processing, not merely a similar sound.
    for (int i = 0; i < noise.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (1, i), expected.getSample (1, i));
}

INSTANTIATE_TEST_SUITE_P (Indices, DistortionTypeOutsideTheList,
                          ::testing::Values (OutsideTypeCase { -2, DistortionType::softClip },
                                             OutsideTypeCase { 7, DistortionType::foldover }));

namespace
{
    // How many representable floats lie between a and b (0 when equal).
    int floatsApart (float a, float b)
    {
        // Maps a float's bit pattern to an integer that orders like the value. Positive floats
        // keep their bits; negative ones become INT_MIN minus their bits. So -0.0f maps to 0, the
        // same as +0.0f, and the smallest negative denormal maps to -1.
        auto ordered = [] (float value)
        {
            std::int32_t bits;
            std::memcpy (&bits, &value, sizeof (bits));
            return bits < 0 ? std::numeric_limits<std::int32_t>::min() - bits : bits;
        };

        return std::abs (ordered (a) - ordered (b));
    }

    // Arguments from the tiniest to the huge, both signs, on an irregular grid.
    std::vector<float> curveArguments (float largest)
    {
        // Fixed points cover both zeros, tiny magnitudes, π/2 and π as floats, and the top of the
        // tested range.
        std::vector<float> arguments { 0.0f, -0.0f, 1.0e-30f, 1.0e-8f, 0.0625f, 1.5707964f, 3.1415927f, largest };

        // A geometric grid of ratio 1.0007. For the cube's limit of 1e12 this gives about ln
        // (1e18) / 0.0007 ≈ 59 000 steps, so roughly 118 000 arguments counting both signs.
        for (auto x = 1.0e-6f; x < largest; x *= 1.0007f)
        {
            arguments.push_back (x);
            arguments.push_back (-x);
        }

        return arguments;
    }
}

// One curve under test: the fast version, the single-precision library version, a double-precision
// reference, and the largest argument to try.
struct CurveCase
{
    const char* name;
    float (*fast) (float);
    float (*library) (float);
    double (*precise) (double);
    float largest;
};

void PrintTo (const CurveCase& testCase, std::ostream* os) { *os << testCase.name; }

class DistortionCurve : public ::testing::TestWithParam<CurveCase> {};

// Each argument must be within one float of the correctly rounded reference and within two of the
// library result. Across all arguments, more than 99 % must match the rounded reference exactly.
TEST_P (DistortionCurve, staysWithinFloatRoundingOfTheLibraryFunction)
{
    // Nearly always the double-precision value rounded to float; never further than the
    // library's own single-precision function strays from it (tanhf: up to 2 floats).
    auto exact = 0, total = 0;

    for (const auto x : curveArguments (GetParam().largest))
    {
        const auto fast = GetParam().fast (x);
        const auto rounded = (float) GetParam().precise ((double) x);
        const auto library = GetParam().library (x);
        ASSERT_LE (floatsApart (fast, rounded), 1) << GetParam().name << " (" << x << ") = " << fast << ", precisely " << rounded;
        ASSERT_LE (floatsApart (fast, library), 2) << GetParam().name << " (" << x << ") = " << fast << ", library " << library;
        exact += fast == rounded ? 1 : 0;
        ++total;
    }

    EXPECT_GT (exact, total * 99 / 100);
}

// The cube is tested only up to 1e12, whose cube of 1e36 still fits in a float.
INSTANTIATE_TEST_SUITE_P (SineTanhAndCube, DistortionCurve,
                          ::testing::Values (CurveCase { "sin", fastcurves::sine, [] (float x) { return std::sin (x); },
                                                         [] (double x) { return std::sin (x); }, fastcurves::sineArgumentLimit },
                                             CurveCase { "tanh", fastcurves::tanh, [] (float x) { return std::tanh (x); },
                                                         [] (double x) { return std::tanh (x); }, fastcurves::tanhArgumentLimit },
                                             CurveCase { "cube", fastcurves::cube, [] (float x) { return std::pow (x, 3.0f); },
                                                         [] (double x) { return x * x * x; }, 1.0e12f }));
