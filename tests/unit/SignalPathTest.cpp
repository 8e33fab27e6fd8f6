/*
 * Tests for the two-line delay router, the master dry/wet stage and the whole processor, each
 * driven through a small rig that owns the object under test. Router tests either run two
 * reference lines by hand, with the same settings, to say what a mode must produce, or predict
 * exact echo positions and levels from the line gains and tanh saturation. Master tests check the
 * cosine dry weight and its 60 ms ramp. Processor tests render through `dsptest::renderInBlocks`
 * and check tempo, block splitting, missing channels, bad input and tail length. Each rig sets amp
 * or gain before `prepare` and time, feedback and damping after it.
 */
#include "DspTestSupport.h"
#include "dsp/SignalPath.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace qlon;

namespace
{
    // Every spec and sample count below derives from this rate: 10 ms is 441 samples and 60 ms is
    // 2646.
    constexpr double sampleRate = 44100.0;
    // The block size every rig is prepared for; longer inputs are rendered in pieces of this size
    // unless a test asks otherwise.
    constexpr int maxBlock = 512;

    using Block = juce::dsp::AudioBlock<float>;

    // One delay line's time, feedback, damping cutoff and amp; `configure` uses the first three
    // and the amp is set apart.
    struct LineSettings
    {
        float ms, feedbackPercent, dampingHz, ampDb;
    };

    // The two default line settings differ in every field, so a routing mistake changes the
    // output.
    constexpr LineSettings firstSettings { 3.0f, 40.0f, 9000.0f, -2.0f };
    constexpr LineSettings secondSettings { 7.5f, 60.0f, 3000.0f, 1.0f };
    // Two channels and up to `maxBlock` samples, shared by every router and reference line.
    const juce::dsp::ProcessSpec stereoSpec { sampleRate, (juce::uint32) maxBlock, 2 };

    // Leaves the amp alone, since it is set before `prepare` rather than after.
    void configure (DelayLine& line, const LineSettings& settings)
    {
        line.setTimeMs (settings.ms);
        line.setFeedbackPercent (settings.feedbackPercent);
        line.setDampingHz (settings.dampingHz);
    }

    // The amp is set before the prepare, so that it holds from the first sample.
    void prepareAlone (DelayLine& line, const LineSettings& settings)
    {
        // The 2 s bound is far above the longest time used here, 50 ms.
        line.setMaxDelaySeconds (2.0f);
        line.setAmpDecibels (settings.ampDb);
        line.prepare (stereoSpec);
        configure (line, settings);
    }

    // Processes the buffer in place, so afterwards it holds the line's output.
    void run (DelayLine& line, juce::AudioBuffer<float>& signal)
    {
        Block block (signal);
        line.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    // The router's two lines, plus two reference lines with the same settings that are
    // run by hand to say what each mix mode must produce.
    struct RouterRig
    {
        // Tests that want both lines alike pass `firstSettings`.
        explicit RouterRig (const LineSettings& second = secondSettings)
        {
            router.setMaxDelaySeconds (2.0f);
            // The router's line amps are set before the router's `prepare`, the same order
            // `prepareAlone` follows, so router lines and reference lines start alike.
            router.line (0).setAmpDecibels (firstSettings.ampDb);
            router.line (1).setAmpDecibels (second.ampDb);
            router.prepare (stereoSpec);
            configure (router.line (0), firstSettings);
            configure (router.line (1), second);
            prepareAlone (reference1, firstSettings);
            prepareAlone (reference2, second);
        }

        // Takes the signal by value and returns the processed copy, so the caller's input is left
        // intact for a reference run; the mode is set before each block.
        juce::AudioBuffer<float> route (int mode, juce::AudioBuffer<float> signal)
        {
            Block block (signal);
            router.setMode (mode);
            router.process (juce::dsp::ProcessContextReplacing<float> (block));
            return signal;
        }

        DelayRouter router;
        DelayLine reference1, reference2;
    };

    // Compares bit for bit, over the expected buffer's channels and length only; `ASSERT_EQ` stops
    // at the first mismatch.
    void expectSameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
    {
        for (int channel = 0; channel < expected.getNumChannels(); ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << channel << ", " << i;
    }
}

namespace
{
    // Line 1 is 6 dB down and line 2 6 dB up, neither feeds back, and their delays are whole
    // samples, so a full-scale impulse comes back from a line as one sample: the input
    // saturated on its way into the memory (tanh), times the line's gain. Where each echo
    // lands, on which side and how loud, says which lines a mode hears, in which order.
    constexpr float firstDb = -6.0f, secondDb = 6.0f;
    // About 0.501 and 1.995.
    const float firstGain = juce::Decibels::decibelsToGain (firstDb), secondGain = juce::Decibels::decibelsToGain (secondDb);
    constexpr int firstDelaySamples = 441, secondDelaySamples = 882; // 10 and 20 ms at 44.1 kHz

    // One expected non-zero output sample: channel, index and level.
    struct Echo
    {
        int channel, sample;
        float level;
    };

    // A mode and every echo it must produce; the test requires everything else to be near silent.
    struct MixModeCase
    {
        int mode;
        std::vector<Echo> echoes;
    };

    // Lets gtest name each parameter by its mode in failure messages.
    void PrintTo (const MixModeCase& mixModeCase, std::ostream* out) { *out << "mix mode " << mixModeCase.mode; }

    std::vector<Echo> onBothSides (int sample, float level) { return { { 0, sample, level }, { 1, sample, level } }; }

    // Concatenates echo lists; the first list is taken by value, so the appended copy is returned.
    std::vector<Echo> operator+ (std::vector<Echo> first, const std::vector<Echo>& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    std::vector<MixModeCase> mixModeCases()
    {
        // tanh(1) ≈ 0.7616, a full-scale impulse after one pass of saturation.
        const auto once = std::tanh (1.0f);
        // 1323 samples: in the serial modes the impulse goes through one line and then the other,
        // so it comes out after both delays.
        const auto both = firstDelaySamples + secondDelaySamples;

        // Worked levels: parallel halves each line, giving 0.5 × 0.501 × 0.7616 ≈ 0.191 at 441 and
        // 0.5 × 1.995 × 0.7616 ≈ 0.760 at 882. Serial gives 1.995 × tanh(0.382) ≈ 0.727 at 1323,
        // and reverse serial gives 0.501 × tanh(1.520) ≈ 0.455. Mode 7 returns the impulse itself
        // at sample 0.
        return {
            { (int) MixMode::parallel, onBothSides (firstDelaySamples, 0.5f * firstGain * once)
                                           + onBothSides (secondDelaySamples, 0.5f * secondGain * once) },
            { (int) MixMode::serial, onBothSides (both, secondGain * std::tanh (firstGain * once)) },
            { (int) MixMode::reverseSerial, onBothSides (both, firstGain * std::tanh (secondGain * once)) },
            { (int) MixMode::solo1, onBothSides (firstDelaySamples, firstGain * once) },
            { (int) MixMode::solo2, onBothSides (secondDelaySamples, secondGain * once) },
            { (int) MixMode::stereoSplit, { { 0, firstDelaySamples, firstGain * once },
                                            { 1, secondDelaySamples, secondGain * once } } },
            { (int) MixMode::reverseStereoSplit, { { 0, secondDelaySamples, secondGain * once },
                                                   { 1, firstDelaySamples, firstGain * once } } },
            { 7, onBothSides (0, 1.0f) }, // outside the list: the wet signal as it came
        };
    }
}

class DelayRouterMode : public ::testing::TestWithParam<MixModeCase> {};

TEST_P (DelayRouterMode, returnsAnImpulseWhereAndAsLoudAsTheModeRoutesIt)
{
    const auto& expected = GetParam();
    // Line two gets no feedback, an 18 kHz damping cutoff and +6 dB; the constructor prepares the
    // router with these settings.
    RouterRig rig ({ 0.0f, 0.0f, 18000.0f, secondDb });
    // Line one's amp changes after the constructor's `prepare`, so the router is prepared again
    // for the new amp to hold from the first sample.
    rig.router.line (0).setAmpDecibels (firstDb);
    rig.router.prepare (stereoSpec);
    // Times are converted from samples: 1000 × 441 / 44100 = 10 ms and 1000 × 882 / 44100 = 20 ms.
    // The amp field is ignored by `configure`.
    configure (rig.router.line (0), { 1000.0f * (float) firstDelaySamples / (float) sampleRate, 0.0f, 18000.0f, 0.0f });
    configure (rig.router.line (1), { 1000.0f * (float) secondDelaySamples / (float) sampleRate, 0.0f, 18000.0f, 0.0f });

    // In blocks shorter than the echoes take, so that each line must keep its memory
    // from one block to the next.
    auto impulse = dsptest::makeImpulse (2, 3 * maxBlock, 1.0f);
    // The router's output, assembled block by block.
    juce::AudioBuffer<float> output (2, impulse.getNumSamples());

    // 3 × 512 = 1536 samples in three blocks, so the serial echo at 1323 falls in the third block.
    for (int start = 0; start < impulse.getNumSamples(); start += maxBlock)
    {
        // This buffer refers to the impulse's own memory at offset `start`; `route` then works on
        // a copy of it.
        juce::AudioBuffer<float> block (impulse.getArrayOfWritePointers(), 2, start, maxBlock);
        const auto routed = rig.route (expected.mode, block);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, routed, channel, 0, maxBlock);
    }

    // Each checked echo is zeroed in this copy, so what remains measures everything the mode
    // should not produce.
    auto heard = output;
    for (const auto& echo : expected.echoes)
    {
        EXPECT_NEAR (output.getSample (echo.channel, echo.sample), echo.level, 1.0e-3f)
            << "channel " << echo.channel << ", sample " << echo.sample;
        heard.setSample (echo.channel, echo.sample, 0.0f);
    }

    // Nothing else is heard: what is left is the reads' rounding, far below any echo.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (heard.getMagnitude (channel, 0, heard.getNumSamples()), 1.0e-3f) << "channel " << channel;
}

// Runs every named mode plus mode 7, which is outside the list.
INSTANTIATE_TEST_SUITE_P (AllModesAndOneOutside, DelayRouterMode, ::testing::ValuesIn (mixModeCases()));

// With both lines alike, the two halves summed must equal one line's output exactly.
TEST (DelayRouter, parallelLinesWithTheSameSettingsSoundLikeOneLine)
{
    RouterRig rig (firstSettings);
    auto expected = dsptest::makeNoise (2, 512, 0.5f, 8);
    const auto output = rig.route ((int) MixMode::parallel, expected);
    // `route` worked on a copy, so `expected` is still the input here and becomes one reference
    // line's output.
    run (rig.reference1, expected);

    expectSameSamples (output, expected);
}

TEST (DelayRouter, splitModesPutEachLineOnItsOwnSideOfAMonoInput)
{
    RouterRig rig;
    // The same impulse on both channels serves as the mono input.
    const auto mono = dsptest::makeImpulse (2, 512, 1.0f);
    const auto split = rig.route ((int) MixMode::stereoSplit, mono);

    // A separate rig, so the reversed run starts from empty lines rather than from what the first
    // run left.
    RouterRig reversedRig;
    const auto reversed = reversedRig.route ((int) MixMode::reverseStereoSplit, mono);

    // (int) (3.0 × 44.1) = 132 and (int) (7.5 × 44.1) = 330.
    const auto firstEcho = (int) (firstSettings.ms * 44.1f), secondEcho = (int) (secondSettings.ms * 44.1f);
    // Left hears only line one's echo and right only line two's.
    EXPECT_NE (split.getSample (0, firstEcho), 0.0f);
    EXPECT_EQ (split.getSample (0, secondEcho), 0.0f);
    EXPECT_NE (split.getSample (1, secondEcho), 0.0f);
    EXPECT_EQ (split.getSample (1, firstEcho), 0.0f);

    // The reversed mode must mirror the split exactly, channel for channel.
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (reversed.getSample (0, i), split.getSample (1, i));
        ASSERT_EQ (reversed.getSample (1, i), split.getSample (0, i));
    }
}

TEST (DelayRouter, soloOneKeepsLineTwoListeningForALaterSwitch)
{
    // Line two is set to 50 ms with no feedback and 0 dB, so its echo of the impulse arrives at
    // sample 2205.
    RouterRig rig ({ 50.0f, 0.0f, 18000.0f, 0.0f });
    const auto impulse = dsptest::makeImpulse (2, 512, 1.0f);
    // The output is discarded: this block only has to reach line two's memory while line one is
    // soloed.
    rig.route ((int) MixMode::solo1, impulse);

    juce::AudioBuffer<float> silence (2, 512);
    auto heard = 0.0f;

    // Eight more blocks reach sample 4608, well past the echo at 2205.
    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        // Each new block is cleared before use, because a freshly allocated `AudioBuffer` holds
        // undefined samples.
        silence.clear();
        heard = juce::jmax (heard, rig.route ((int) MixMode::solo2, silence).getMagnitude (0, 512));
    }

    // tanh(1) × 1 (0 dB): line two's echo of the impulse it heard during solo 1.
    EXPECT_NEAR (heard, 0.76159f, 1.0e-3f);
}

namespace
{
    // Prepared for 4096-sample blocks, so each test mixes in one call; the gain is set before
    // `prepare`.
    struct MasterRig
    {
        MasterRig()
        {
            master.setGainDecibels (0.0f);
            master.prepare ({ sampleRate, 4096, 2 });
        }

        // The dry input is io; the wet signal is wet.
        juce::AudioBuffer<float> mix (juce::AudioBuffer<float> io, juce::AudioBuffer<float> wet)
        {
            // Both buffers were taken by value, so the result lands in this copy of the dry input
            // and the caller's buffers stay unchanged.
            master.process (Block (io), Block (wet));
            return io;
        }

        MasterSection master;
    };

    // The expected dry weight, cos(proportion × π/2), computed with the approximation the tests
    // compare exactly against: 1 at 0, ≈ 0.7071 at 0.5 and below 1e-7 at 1.
    float dryWeightAt (float proportion)
    {
        return juce::dsp::FastMathApproximations::cos (proportion * 1.5707964f);
    }
}

TEST (MasterSection, dryWetAtZeroPassesTheInput)
{
    MasterRig rig;
    rig.master.setDryWetPercent (0.0f);
    const auto dry = dsptest::makeNoise (2, 4096, 0.9f, 1);
    // The wet noise uses a different seed from the dry input, so any wet leak shows.
    const auto output = rig.mix (dry, dsptest::makeNoise (2, 4096, 0.9f, 2));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (output.getSample (channel, i), dry.getSample (channel, i), 2.5e-7f);
}

TEST (MasterSection, dryWetChangeRampsLinearlyOverSixtyMilliseconds)
{
    MasterRig rig;
    // With a silent wet signal and an all-ones input, the output equals the dry weight sample by
    // sample.
    juce::AudioBuffer<float> silentWet (2, 4096);
    silentWet.clear();
    const auto ones = dsptest::makeBuffer (2, 4096, [] (int, int) { return 1.0f; });

    // Set after `prepare`, so the change ramps instead of jumping.
    rig.master.setDryWetPercent (100.0f);
    const auto output = rig.mix (ones, silentWet);

    // floor (0.06 × 44100) = 2646 steps of 1/2646 from 0 to 1 (summed in single
    // precision, so the middle of the ramp carries a little rounding).
    EXPECT_NEAR (output.getSample (0, 0), dryWeightAt (1.0f / 2646.0f), 1.0e-6f);
    // Sample 1322 is step 1323 of 2646, which is exactly halfway.
    EXPECT_NEAR (output.getSample (0, 1322), dryWeightAt (0.5f), 2.0e-5f);
    // Sample 2645 is the last step; the sample before it is still above the end value.
    EXPECT_GT (output.getSample (0, 2644), output.getSample (0, 2645));
    EXPECT_EQ (output.getSample (0, 2645), dryWeightAt (1.0f));
    EXPECT_EQ (output.getSample (1, 4000), dryWeightAt (1.0f));
    // At full wet, the dry signal left over is below 1e-7.
    EXPECT_LT (dryWeightAt (1.0f), 1.0e-7f);
    EXPECT_FLOAT_EQ (dryWeightAt (0.5f), 0.70710677f);
}

namespace
{
    // The channel layout is set at construction, while `prepare` is separate so that tests can set
    // parameters first.
    struct ProcessorRig
    {
        ProcessorRig()
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, maxBlock);
        }

        void prepare() { processor.prepareToPlay (sampleRate, maxBlock); }

        // Renders a copy of the signal in blocks of `blockSize` and returns it.
        juce::AudioBuffer<float> render (juce::AudioBuffer<float> signal, int blockSize = maxBlock)
        {
            dsptest::renderInBlocks (processor, signal, blockSize);
            return signal;
        }

        FerrovexAudioProcessor processor;
    };
}

TEST (SignalPath, firstBlockFadesInFromTheDrySignal)
{
    ProcessorRig rig;
    rig.prepare();
    // One second of noise.
    const auto input = dsptest::makeNoise (2, 44100, 0.5f, 21);
    const auto output = rig.render (input);

    // The first samples are still the input itself, so the mix starts from dry.
    EXPECT_NEAR (output.getSample (0, 0), input.getSample (0, 0), 1.0e-3f);
    EXPECT_NEAR (output.getSample (1, 1), input.getSample (1, 1), 1.0e-3f);

    // Once the ramps are over, half dry and half wet: the dry part alone is 0.7071 × input.
    auto differs = false;

    // Samples 22050 to 22149, about 0.5 s in, are long past the 2646-sample ramp.
    for (int i = 22050; i < 22150; ++i)
        differs = differs || std::abs (output.getSample (0, i) - 0.70710677f * input.getSample (0, i)) > 1.0e-3f;

    EXPECT_TRUE (differs);
}

TEST (SignalPath, dryWetAtZeroGivesTheInputWhateverTheWetPathDoes)
{
    ProcessorRig rig;
    // Every setting is made before `prepare`: extreme distortion and full feedback, yet dry/wet at
    // 0 must give the input to within 1e-6.
    dsptest::setParameter (rig.processor, master_dry_wet, 0.0f);
    dsptest::setParameter (rig.processor, distortion_type, 3.0f);
    dsptest::setParameter (rig.processor, distortion_drive, 100.0f);
    dsptest::setParameter (rig.processor, delay1_feed, 100.0f);
    rig.prepare();
    const auto input = dsptest::makeNoise (2, 22050, 0.5f, 22);
    const auto output = rig.render (input);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i), 1.0e-6f);
}

// A host description: whether a play head is attached, whether it reports a position, the tempo it
// reports, and the tempo the processor must end up with.
struct TempoCase
{
    bool hasPlayHead;
    bool reportsPosition;
    std::optional<double> bpm;
    float expectedBpm;
};

class SignalPathTempo : public ::testing::TestWithParam<TempoCase> {};

TEST_P (SignalPathTempo, comesFromThePlayHeadAndNeverFallsBelowOneBeatPerMinute)
{
    ProcessorRig rig;
    dsptest::TestPlayHead playHead;
    playHead.reportsPosition = GetParam().reportsPosition;
    playHead.bpm = GetParam().bpm;
    rig.processor.setPlayHead (GetParam().hasPlayHead ? &playHead : nullptr);
    dsptest::setParameter (rig.processor, lfo1_sync, 1.0f);
    dsptest::setParameter (rig.processor, lfo1_synced_rate, 3.0f);
    dsptest::setParameter (rig.processor, delay1_time_mod_src, (float) ModSource::lfo1);
    rig.prepare();
    rig.render (dsptest::makeNoise (2, maxBlock, 0.1f, 1));

    EXPECT_EQ (rig.processor.tempo.bpm, GetParam().expectedBpm);

    // "1 BAR" at that tempo: one sine cycle per bar of four beats.
    const auto hz = GetParam().expectedBpm / 240.0f;
    // Cycles elapsed by sample 511: at 0.5 Hz, 511 × 0.5 / 44100 ≈ 0.0058.
    const auto phaseAtLastSample = (float) (maxBlock - 1) * hz / (float) sampleRate;
    EXPECT_NEAR (rig.processor.signalPath.getLfo (0).getSourceBuffer().getSample (0, maxBlock - 1),
                 std::sin (juce::MathConstants<float>::twoPi * phaseAtLastSample), 1.0e-4f);
    // The play head is detached before the local `playHead` is destroyed, because `rig` outlives
    // it.
    rig.processor.setPlayHead (nullptr);
}

// With no play head the tempo is 120. A host reporting 90 gives 90, while a missing tempo, no
// position, 0.5 or NaN each give 1.
INSTANTIATE_TEST_SUITE_P (Hosts, SignalPathTempo,
                          ::testing::Values (TempoCase { false, true, std::nullopt, 120.0f },
                                             TempoCase { true, true, 90.0, 90.0f },
                                             TempoCase { true, true, std::nullopt, 1.0f },
                                             TempoCase { true, false, std::nullopt, 1.0f },
                                             TempoCase { true, true, 0.5, 1.0f },
                                             TempoCase { true, true, std::numeric_limits<double>::quiet_NaN(), 1.0f }));

TEST (SignalPath, aHostThatDropsItsPlayHeadKeepsTheLastTempo)
{
    ProcessorRig rig;
    dsptest::TestPlayHead playHead;
    playHead.bpm = 97.0;
    rig.processor.setPlayHead (&playHead);
    // The play head is attached before `prepare`, so the first block reads 97.
    rig.prepare();
    rig.render (dsptest::makeNoise (2, maxBlock, 0.1f, 1));

    // The second block has no play head, yet keeps 97 rather than the 120 used when there never
    // was one.
    rig.processor.setPlayHead (nullptr);
    rig.render (dsptest::makeNoise (2, maxBlock, 0.1f, 2));
    EXPECT_EQ (rig.processor.tempo.bpm, 97.0f);
}

// One 2048-sample block, four times the prepared size, must match four 512-sample blocks bit for
// bit.
TEST (SignalPath, blocksLongerThanPreparedAreRenderedLikeSeveralBlocks)
{
    ProcessorRig longBlocks, shortBlocks;
    longBlocks.prepare();
    shortBlocks.prepare();
    const auto input = dsptest::makeNoise (2, 4 * maxBlock, 0.5f, 23);

    const auto once = longBlocks.render (input, 4 * maxBlock);
    const auto inPieces = shortBlocks.render (input, maxBlock);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (once.getSample (channel, i), inPieces.getSample (channel, i));
}

class SignalPathWithoutChannels : public ::testing::TestWithParam<int> {};

// A host may play blocks before it has set a channel layout: the path is then prepared for
// no channels and leaves the buffer as it is, in every mix mode.
TEST_P (SignalPathWithoutChannels, leavesTheBufferAsItIs)
{
    // `setPlayConfigDetails` is never called here, so the processor has no channel layout while it
    // is handed a two-channel buffer.
    FerrovexAudioProcessor processor;
    dsptest::setParameter (processor, mix_mode, (float) GetParam());
    processor.prepareToPlay (sampleRate, maxBlock);
    const auto input = dsptest::makeNoise (2, maxBlock, 0.5f, 25);
    auto output = input;
    juce::MidiBuffer midi;
    processor.processBlock (output, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < maxBlock; ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i));
}

// Modes 0 to 6.
INSTANTIATE_TEST_SUITE_P (MixModes, SignalPathWithoutChannels, ::testing::Range (0, 7));

// A mix mode, a distortion type and the value written into the input.
struct BadInputCase
{
    int mixMode;
    int distortionType;
    float badValue;
};

class SignalPathBadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P (SignalPathBadInput, recoversAsSoonAsTheBadSamplesStop)
{
    // Every modulation source at work, loudest envelopes, full feedback and drive.
    ProcessorRig rig;
    auto& processor = rig.processor;
    dsptest::setParameter (processor, mix_mode, (float) GetParam().mixMode);
    dsptest::setParameter (processor, distortion_type, (float) GetParam().distortionType);
    dsptest::setParameter (processor, distortion_drive, 100.0f);
    dsptest::setParameter (processor, delay1_feed, 100.0f);
    dsptest::setParameter (processor, env1_sens, 24.0f);
    dsptest::setParameter (processor, env2_sens, 24.0f);
    dsptest::setParameter (processor, lfo2_wave, 6.0f);
    dsptest::setParameter (processor, delay1_time_mod_src, 1.0f);
    dsptest::setParameter (processor, delay1_time_mod_depth, 100.0f);
    dsptest::setParameter (processor, delay1_feed_mod_src, 4.0f);
    dsptest::setParameter (processor, delay1_feed_mod_depth, 100.0f);
    dsptest::setParameter (processor, delay2_time_mod_src, 5.0f);
    dsptest::setParameter (processor, delay2_time_mod_depth, 100.0f);
    dsptest::setParameter (processor, delay2_feed_mod_src, 3.0f);
    dsptest::setParameter (processor, delay2_feed_mod_depth, 100.0f);
    rig.prepare();

    // Three seconds of noise.
    auto signal = dsptest::makeNoise (2, 3 * 44100, 0.5f, 24);
    // From 0.5 s to about 0.59 s.
    const auto badStart = 22050, badEnd = 26000;

    // Every third sample; the channel follows the index's parity, so 22050 goes left and 22053
    // goes right.
    for (int i = badStart; i < badEnd; i += 3)
        signal.setSample (i % 2, i, GetParam().badValue);

    const auto output = rig.render (signal);

    // The output must be finite before the bad samples and again right after them.
    EXPECT_TRUE (dsptest::allFinite (output, 0, badStart));
    EXPECT_TRUE (dsptest::allFinite (output, badEnd, output.getNumSamples() - badEnd));
    // From one second after the bad stretch, the output must stay below 10.
    EXPECT_LT (output.getMagnitude (badEnd + 44100, output.getNumSamples() - badEnd - 44100), 10.0f);
}

// NaN, both infinities, and finite values up to 3e38, close to the float maximum, paired with
// different modes and distortion types.
INSTANTIATE_TEST_SUITE_P (ModesTypesAndValues, SignalPathBadInput,
                          ::testing::Values (BadInputCase { 0, 0, std::numeric_limits<float>::quiet_NaN() },
                                             BadInputCase { 1, 3, std::numeric_limits<float>::quiet_NaN() },
                                             BadInputCase { 2, 2, std::numeric_limits<float>::infinity() },
                                             BadInputCase { 5, 1, -std::numeric_limits<float>::infinity() },
                                             BadInputCase { 6, 3, 1.0e30f },
                                             BadInputCase { 3, 0, 3.0e38f }));

// A named set of parameter values and the tail length they must give, where infinity means the
// tail never ends.
struct TailCase
{
    const char* name;
    std::vector<std::pair<ParameterIndex, float>> settings;
    double seconds;
};

void PrintTo (const TailCase& tailCase, std::ostream* os) { *os << tailCase.name; }

class SignalPathTail : public ::testing::TestWithParam<TailCase> {};

// Echo n of a line comes n delays after the input and has passed the feedback n - 1
// times: at 50 % the fifteenth is the last above -90 dB.
TEST_P (SignalPathTail, lastsUntilTheEchoesFallBelowMinus90Decibels)
{
    // Never prepared: the tail is read from parameter values alone.
    FerrovexAudioProcessor processor;

    for (const auto& [index, value] : GetParam().settings)
        dsptest::setParameter (processor, index, value);

    // Infinity is compared exactly, since the difference of two infinities is NaN and
    // `EXPECT_NEAR` would fail.
    if (std::isinf (GetParam().seconds))
        EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    else
        EXPECT_NEAR (processor.getTailLengthSeconds(), GetParam().seconds, 1.0e-9);
}

// The default case needs 15 echoes of 0.12 s, since 0.5^14 ≈ -84 dB and 0.5^15 ≈ -90.3 dB. In
// series, line one's 15 echoes come first and then line two's single 100 ms. The 37 echoes are
// those of 75 % feedback, since 0.75^36 ≈ 3.2e-5 is just above -90 dB. At 95 %, 0.95^202 is the
// last echo above -90 dB, giving 203 echoes. At 99.9 %, about 10358 echoes of 2 s exceed an hour.
INSTANTIATE_TEST_SUITE_P (
    Settings, SignalPathTail,
    ::testing::Values (
        TailCase { "defaults", {}, 15 * 0.12 },
        TailCase { "oneEchoWithoutFeedback", { { delay1_feed, 0.0f }, { delay2_feed, 0.0f }, { delay1_time, 300.0f }, { delay2_time, 200.0f } }, 0.3 },
        TailCase { "seriesRingOneAfterTheOther", { { mix_mode, 1.0f }, { delay1_time, 250.0f }, { delay2_time, 100.0f }, { delay2_feed, 0.0f } }, 15 * 0.25 + 0.1 },
        TailCase { "soloTwoHearsLineTwoAlone", { { mix_mode, 4.0f }, { delay1_time, 2000.0f }, { delay1_feed, 90.0f }, { delay2_time, 100.0f } }, 15 * 0.1 },
        TailCase { "splitTakesTheLongerLine", { { mix_mode, 6.0f }, { delay1_time, 400.0f }, { delay1_feed, 0.0f } }, 15 * 0.12 },
        TailCase { "timeModulationLengthensTheDelay", { { delay1_time, 100.0f }, { delay1_feed, 0.0f }, { delay2_feed, 0.0f },
                                                      { delay1_time_mod_src, (float) ModSource::lfo1 }, { delay1_time_mod_depth, 50.0f } }, 0.6 },
        TailCase { "depthWithoutASourceChangesNothing", { { delay1_time_mod_depth, 100.0f }, { delay1_feed_mod_depth, 100.0f } }, 15 * 0.12 },
        TailCase { "feedbackModulationRaisesTheFeedback", { { delay1_time, 400.0f }, { delay2_feed, 0.0f },
                                                          { delay1_feed_mod_src, (float) ModSource::envelope1Invert }, { delay1_feed_mod_depth, 50.0f } }, 37 * 0.4 },
        TailCase { "highFeedbackRingsLong", { { delay1_time, 250.0f }, { delay1_feed, 95.0f }, { delay2_feed, 0.0f } }, 203 * 0.25 },
        TailCase { "fullFeedbackNeverFalls", { { delay2_feed, 100.0f } }, std::numeric_limits<double>::infinity() },
        TailCase { "modulationToFullFeedbackNeverFalls", { { delay1_feed, 80.0f }, { delay1_feed_mod_src, (float) ModSource::lfo2 },
                                                         { delay1_feed_mod_depth, 40.0f } }, std::numeric_limits<double>::infinity() },
        TailCase { "overAnHourCountsAsNever", { { delay1_time, 2000.0f }, { delay1_feed, 99.9f } }, std::numeric_limits<double>::infinity() }),
    [] (const ::testing::TestParamInfo<TailCase>& tailCase) { return std::string (tailCase.param.name); });

TEST (SignalPath, echoesAreBelowMinus90DecibelsOnceTheTailIsOver)
{
    ProcessorRig rig;
    // Both lines at 20 ms and full wet, so the tail should come to 15 × 0.02 = 0.3 s.
    dsptest::setParameter (rig.processor, delay1_time, 20.0f);
    dsptest::setParameter (rig.processor, delay2_time, 20.0f);
    dsptest::setParameter (rig.processor, master_dry_wet, 100.0f);
    rig.prepare();

    // Past the gain ramps, one full-scale click, then silence.
    rig.render (dsptest::makeNoise (2, 44100, 0.0f, 1));
    const auto click = rig.render (dsptest::makeImpulse (2, 44100, 1.0f));
    // ceil(0.3 × 44100) = 13230 samples.
    const auto tailSamples = (int) std::ceil (rig.processor.getTailLengthSeconds() * sampleRate);

    // The last audible echo comes at the end of the tail; the next would be inaudible.
    ASSERT_EQ (tailSamples, (int) std::ceil (15 * 0.02 * sampleRate));
    // The echoes must be audible in the first half of the tail.
    EXPECT_GT (click.getMagnitude (0, tailSamples / 2), 1.0e-3f);
    // After the tail, every sample must be below 10^(-4.5) ≈ 3.16e-5.
    EXPECT_LT (click.getMagnitude (tailSamples + 2, click.getNumSamples() - tailSamples - 2), std::pow (10.0f, -90.0f / 20.0f));
}
