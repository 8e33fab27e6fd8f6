// The renderer's sound, summary and picture, and its messages for command lines that
// cannot be rendered.

#include "RenderToolFixture.h"

#include "PluginHost.h"

#include <functional>

namespace
{
// Delay times that are whole numbers of samples, so that the echo falls on one sample.
struct EchoCase
{
    // Becomes the test's name through the instantiation lambda and PrintTo.
    const char* name;
    double sampleRate;
    // Passed to the renderer as --block.
    int blockSize;
    // Set as delay1_time. Multiplied by rate / 1000 it must be whole: 500 ms at 44100 Hz is 22050
    // samples, and 7 ms at 96000 Hz is 672.
    int delayMs;
};

// gtest prints the parameter by this name in failure messages rather than as raw bytes.
void PrintTo (const EchoCase& testCase, std::ostream* os) { *os << testCase.name; }

class RenderedEcho : public RenderTool, public ::testing::WithParamInterface<EchoCase>
{
};

// The first click comes right at the start: the plug-in has played a moment of silence
// before, so its wet path is already fully open, and the first echo is as loud as that
// of a click a second later, as in a DAW long after loading.
TEST_P (RenderedEcho, ComesBackAfterTheDelayTimeSetOnTheCommandLineFromTheFirstSample)
{
    const auto& echo = GetParam();
    // Every rate here is a whole number, so the cast is exact; the value serves both as a frame
    // count and as the expected sample rate.
    const auto oneSecond = (int) echo.sampleRate;
    // The ten extra frames keep the second click, at frame oneSecond, inside the file.
    const auto length = oneSecond + 10;
    juce::AudioBuffer<float> clicks (2, length);
    clicks.clear();

    // Clicks at frame 0 and one second later, on both channels.
    for (int channel = 0; channel < 2; ++channel)
        for (const auto at : { 0, oneSecond })
            clicks.setSample (channel, at, impulseHeight);

    const auto input = folder.getChildFile ("clicks.wav");
    writeAudioFile (input, clicks, echo.sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // --tail 1 asks for one second past the input's end, which the length check below expects.
    auto arguments = singleEcho;
    arguments.addArray ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                          "--set", "delay1_time=" + juce::String (echo.delayMs),
                          "--block", juce::String (echo.blockSize), "--tail", "1" });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    auto rendered = readAudioFile (output);
    // No --rate is given, so the output must keep the input's rate.
    EXPECT_EQ (rendered.info.samplerate, oneSecond) << "an input file plays at its own rate";
    EXPECT_EQ (rendered.info.format, SF_FORMAT_WAVEX | SF_FORMAT_FLOAT) << "a standard 32-bit float WAV file";
    ASSERT_EQ (rendered.info.channels, 2);
    EXPECT_EQ (rendered.samples.getNumSamples(), length + oneSecond) << "the input and one second of tail";

    // At 48000 Hz and 250 ms: 250 * 48000 / 1000 = 12000.
    const auto delayInSamples = juce::roundToInt (echo.delayMs * echo.sampleRate / 1000.0);
    // A view over the rendered samples, without a copy, cut to the first second. The search
    // therefore finds the first click's echo and not the second's; at 96000 Hz and 7 ms, the
    // second echo sits at 96672, past the 96000 frames searched.
    juce::AudioBuffer<float> firstSecond (rendered.samples.getArrayOfWritePointers(), 2, oneSecond);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        EXPECT_EQ (loudestSample (firstSecond, channel), delayInSamples);
        // Frames 0 to delayInSamples - 1 must be silent, so the click itself must not pass
        // through.
        EXPECT_LT (rendered.samples.getMagnitude (channel, 0, delayInSamples), 1.0e-6f) << "a fully wet line alone plays nothing before its echo";

        const auto firstEcho = rendered.samples.getSample (channel, delayInSamples);
        const auto laterEcho = rendered.samples.getSample (channel, oneSecond + delayInSamples);
        // With clicks of 0.5, the later echo must rise above 0.1, so the comparison below cannot
        // pass on two silent samples.
        EXPECT_GT (laterEcho, 0.1f);
        EXPECT_NEAR (firstEcho, laterEcho, 1.0e-4f) << "the first echo comes at its full level";
    }
}

// The lambda names each instance after its case; the block sizes include 100, which is not a power
// of two.
INSTANTIATE_TEST_SUITE_P (RatesBlocksAndTimes,
                          RenderedEcho,
                          ::testing::Values (EchoCase { "At48kIn512BlocksAfter250ms", 48000.0, 512, 250 },
                                             EchoCase { "At44k1In100BlocksAfter500ms", 44100.0, 100, 500 },
                                             EchoCase { "At96kIn1024BlocksAfter7ms", 96000.0, 1024, 7 },
                                             EchoCase { "At48kIn512BlocksAfter10ms", 48000.0, 512, 10 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// Integers and halves of 2^-16 only, so that every sample is exact in any language,
// and the file can be made again bit for bit: half a second of silence, then a second
// and a half of two saw waves and gated noise.
juce::AudioBuffer<float> soundAfterHalfASecond()
{
    constexpr int rate = 48000;
    // Two seconds, 96000 frames; the first 24000 stay at zero.
    juce::AudioBuffer<float> audio (2, 2 * rate);
    audio.clear();
    // A fixed seed, so every run draws the same noise.
    juce::uint32 state = 20240611;

    const auto nextNoise = [&state]
    {
        // A linear congruential step, kept to 31 bits by the mask.
        state = (state * 1103515245u + 12345u) & 0x7fffffffu;
        // Takes 16 bits of the state, so the result lies in [-0.5, 0.5) in steps of 2^-16.
        return (float) ((state >> 8) & 0xffff) / 65536.0f - 0.5f;
    };

    // 72000 frames, a second and a half, written from frame 24000 on.
    for (int k = 0; k < 3 * rate / 2; ++k)
    {
        // On for 3000 of every 12000 frames, which is 62.5 ms of each 250 ms.
        const auto gate = (k % 12000) < 3000 ? 1.0f : 0.0f;
        // Both values are drawn on every frame, gated or not, so the noise depends only on k.
        const auto left = nextNoise(), right = nextNoise();
        // (k * 293) & 0xffff wraps at 65536, so the left saw repeats about every 223.7 frames,
        // near 214.6 Hz. The right saw's 211 gives about 310.6 frames, near 154.5 Hz, and its
        // noise is subtracted.
        audio.setSample (0, rate / 2 + k, 0.5f * ((float) ((k * 293) & 0xffff) / 65536.0f - 0.5f) + 0.25f * left * gate);
        audio.setSample (1, rate / 2 + k, 0.5f * ((float) ((k * 211) & 0xffff) / 65536.0f - 0.5f) - 0.25f * right * gate);
    }

    return audio;
}

// 64-bit FNV-1a over the little-endian bytes of the samples from a frame on, left and
// right interleaved.
juce::uint64 checksumFrom (const juce::AudioBuffer<float>& audio, int firstFrame)
{
    // The 64-bit FNV-1a starting value; 0x100000001b3 below is its multiplier.
    juce::uint64 hash = 0xcbf29ce484222325ull;

    // Only channels 0 and 1 are read, so the buffer needs at least two; a firstFrame at or past
    // the end returns the starting value.
    for (int frame = firstFrame; frame < audio.getNumSamples(); ++frame)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto sample = audio.getSample (channel, frame);
            juce::uint32 bits;
            // memcpy copies the float's bit pattern into an integer without breaking aliasing
            // rules.
            std::memcpy (&bits, &sample, sizeof (bits));

            // Shifting the bytes out low byte first gives little-endian order whatever the host's
            // byte order.
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3ull;
        }
    }

    return hash;
}

// The renderer before it played the plug-in a moment of silence first rendered this
// input at the default settings into 192000 frames whose samples after the first half
// second had this checksum. The pre-roll must not change them.
TEST_F (RenderTool, AtTheDefaultsRendersWhatItDidBeforeThePreRollOnceTheSoundStarts)
{
    const auto input = folder.getChildFile ("late.wav");
    writeAudioFile (input, soundAfterHalfASecond(), 48000.0, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    // Only input and output are given, so every parameter stays at its default.
    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    const auto rendered = readAudioFile (output);
    // Twice the input's 96000 frames.
    ASSERT_EQ (rendered.samples.getNumSamples(), 192000);
    // Frame 24000, half a second at 48000 Hz, is where the input's sound begins, so the silent
    // lead-in is left out of the checksum.
    EXPECT_EQ (checksumFrom (rendered.samples, 24000), 0xaf1c511265bc18ceull);
}

//==============================================================================
TEST_F (RenderTool, Lv2AndVst3RenderTheSameAudio)
{
    // Choices by index: the framework's LV2 host shows a parameter's labels only for
    // enumerations, which valid LV2 data can declare for ports alone.
    const juce::StringArray settings { "--set", "delay1_time=375", "--set", "delay2_time=250",
                                       "--set", "mix_mode=1", "--set", "distortion_type=3",
                                       "--set", "distortion_drive=40", "--set", "delay2_damp=2500",
                                       "--set", "lfo1_sync=1", "--set", "delay1_time_mod_src=5",
                                       "--set", "delay1_time_mod_depth=30", "--tail", "1" };
    // The run without --plugin writes vst3.wav, and the other names the LV2 plug-in by
    // PluginHost::lv2Uri; neither run gives --in.
    const auto viaVst3 = folder.getChildFile ("vst3.wav");
    const auto viaLv2 = folder.getChildFile ("lv2.wav");

    auto vst3Arguments = settings;
    vst3Arguments.addArray ({ "--out", viaVst3.getFullPathName() });
    auto lv2Arguments = settings;
    lv2Arguments.addArray ({ "--plugin", PluginHost::lv2Uri, "--out", viaLv2.getFullPathName() });

    // Each run must succeed before the files are compared; ASSERT ends the test at the first
    // failure.
    for (const auto& arguments : { vst3Arguments, lv2Arguments })
    {
        const auto outcome = runRenderer (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;
    }

    const auto vst3 = readAudioFile (viaVst3).samples;
    const auto lv2 = readAudioFile (viaLv2).samples;
    // The lengths are checked first, so the loop below stays within both buffers.
    ASSERT_EQ (vst3.getNumSamples(), lv2.getNumSamples());
    // Channel 0 must rise above 0.1, so two silent renders cannot pass as equal.
    ASSERT_GT (vst3.getMagnitude (0, vst3.getNumSamples()), 0.1f);

    float largestDifference = 0.0f;

    // Takes the largest absolute difference over both channels and every sample.
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < vst3.getNumSamples(); ++sample)
            largestDifference = juce::jmax (largestDifference, std::abs (vst3.getSample (channel, sample) - lv2.getSample (channel, sample)));

    EXPECT_LT (largestDifference, 1.0e-6f);
}

//==============================================================================
TEST_F (RenderTool, SummarisesTheRenderAndDrawsItWhenAsked)
{
    // A one-second file at 48000 Hz with a click of 0.5 at frame 4800; 20 log10 0.5 ≈ -6.02 dBFS,
    // printed as -6.0.
    const auto input = writeImpulse (48000.0, 4800, 48000);
    // The pictures folder does not exist yet; the renderer has to create it.
    const auto plot = folder.getChildFile ("pictures/render.png");

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                        "--plot", plot.getFullPathName(), "--tail", "0.5" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    EXPECT_TRUE (outcome.printed.contains ("in peak -6.0 dBFS")) << outcome.printed;
    // One second of input plus the 0.5 s tail.
    EXPECT_TRUE (outcome.printed.contains ("1.50 s of audio at 48000 Hz")) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains ("ns per stereo frame in the plug-in")) << outcome.printed;
    // Trimmed first, so a trailing newline is allowed but no other line break.
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line";

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid()) << "the folder of the picture is created";
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 900);

    juce::Array<juce::uint32> colours;

    // Every seventh pixel in each direction gives 200 columns by 129 rows of samples.
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.addIfNotAlreadyThere (image.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 50) << "waveforms and a spectrogram, not a blank canvas";
}

// Peak memory must not follow the length: the audio streams through in blocks, and the
// picture keeps a bounded summary. Three minutes of input (or of tail) against a second.
TEST_F (RenderTool, LongRendersTakeNoMoreMemoryThanShortOnes)
{
    constexpr double rate = 48000.0;
    // EXPECT rather than ASSERT lets the lambda still return a number when a run fails.
    const auto peakMemoryKb = [this] (const juce::StringArray& arguments)
    {
        auto withOutputs = arguments;
        // Every run writes both an output and a picture, so the picture's memory counts in all
        // three figures.
        withOutputs.addArray ({ "--out", output.getFullPathName(), "--plot", folder.getChildFile ("plot.png").getFullPathName() });
        const auto outcome = runRenderer (withOutputs);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.printed;
        return outcome.peakMemoryKb;
    };

    // 16-bit files keep the inputs small: the three-minute input holds 180 * 48000 = 8640000
    // frames.
    const auto shortInput = writeImpulse (rate, 0, (int) rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "short.wav");
    const auto longInput = writeImpulse (rate, 0, (int) (180 * rate), SF_FORMAT_WAV | SF_FORMAT_PCM_16, "long.wav");

    // --tail 0 limits the short render to its one second of input; this is the baseline for both
    // comparisons.
    const auto shortRender = peakMemoryKb ({ "--in", shortInput.getFullPathName(), "--tail", "0" });
    const auto longRender = peakMemoryKb ({ "--in", longInput.getFullPathName(), "--tail", "0" });
    // Three minutes rendered from the one-second input, all of it tail.
    const auto longTail = peakMemoryKb ({ "--in", shortInput.getFullPathName(), "--tail", "180" });

    // Three minutes held in memory even once would take 180 * 48000 * 2 * 4 bytes, 67 MB.
    constexpr long leewayKb = 16 * 1024;
    // Each figure may exceed the baseline by at most 16 MB, less than a quarter of the 67 MB that
    // holding three minutes would take.
    EXPECT_LT (longRender, shortRender + leewayKb) << "short " << shortRender << " KB, long " << longRender << " KB";
    EXPECT_LT (longTail, shortRender + leewayKb) << "short " << shortRender << " KB, long tail " << longTail << " KB";
}

//==============================================================================
struct FailureCase
{
    const char* name;
    // Built from the fixture's folder, so that a case can name paths inside it.
    std::function<juce::StringArray (const juce::File& folder)> arguments;
    // A substring the printed line must contain.
    const char* message;
};

void PrintTo (const FailureCase& testCase, std::ostream* os) { *os << testCase.name; }

class RenderFailure : public RenderTool, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (RenderFailure, SaysWhatIsWrongInOneLineExitsNonZeroAndWritesNothing)
{
    const auto& failure = GetParam();
    // A subfolder and a file named a-file exist before the snapshot; cases that put paths below
    // a-file cannot get a folder there, because a file holds the name.
    folder.getChildFile ("folder").createDirectory();
    writeText ("a-file", "blocks a folder of this name");

    // The case's own arguments come last, so that a case can name another output.
    juce::StringArray arguments { "--out", output.getFullPathName() };
    arguments.addArray (failure.arguments (folder));
    // The snapshot is taken after this setup and before the run, so anything the renderer leaves
    // behind shows up as a difference.
    const auto before = everythingIn (folder);

    const auto outcome = runRenderer (arguments);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_TRUE (outcome.printed.startsWith ("ferrovex-render: ")) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains (failure.message)) << outcome.printed;
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.printed;
    // With HugeValue's 100000 digits, the line can stay under 420 characters only if it does not
    // quote the value whole.
    EXPECT_LE (outcome.printed.length(), 420) << "a short line, whatever it quotes";
    EXPECT_EQ (everythingIn (folder), before) << "no output, no temporary file and no folder is left";
}

// The full path of a name inside the folder, whether or not it exists.
juce::String pathIn (const juce::File& folder, const char* name) { return folder.getChildFile (name).getFullPathName(); }

// Each case is named after its name field. ValueWithALineBreak expects the line break to show as a
// space, which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P (
    EachError,
    RenderFailure,
    ::testing::Values (
        FailureCase { "UnknownIdentifier", [] (const auto&) { return juce::StringArray { "--set", "delay3_time=100" }; }, "Ferrovex has no parameter with the identifier 'delay3_time'" },
        FailureCase { "ValueAboveTheRange", [] (const auto&) { return juce::StringArray { "--set", "delay1_time=3000" }; }, "delay1_time=3000: 3000 is outside its range 1 to 2000 ms" },
        FailureCase { "ValueBelowTheRange", [] (const auto&) { return juce::StringArray { "--set", "master_amp=-40" }; }, "-40 is outside its range -36.000 to 6.000 dB" },
        FailureCase { "ChoiceBeyondItsEntries", [] (const auto&) { return juce::StringArray { "--set", "mix_mode=7" }; }, "7 is outside its range 0 to 6 (0 PARALLEL, 1 SERIAL" },
        FailureCase { "ChoiceLabelUnknown", [] (const auto&) { return juce::StringArray { "--set", "mix_mode=PING PONG" }; }, "'PING PONG' names no entry" },
        FailureCase { "HugeValue", [] (const auto&) { return juce::StringArray { "--set", "delay1_time=" + juce::String::repeatedString ("9", 100000) }; }, "is not a number" },
        FailureCase { "ValueWithALineBreak", [] (const auto&) { return juce::StringArray { "--set", "mix_mode=PING\nPONG" }; }, "'PING PONG' names no entry" },
        FailureCase { "NormalisedBeyondOne", [] (const auto&) { return juce::StringArray { "--set-normalised", "Delay1 Time=1.5" }; }, "a normalised value is a number from 0 to 1" },
        FailureCase { "RateTooLow", [] (const auto&) { return juce::StringArray { "--rate", "1" }; }, "--rate 1: give a number from 8000 to 384000" },
        FailureCase { "MissingVst3", [] (const auto& f) { return juce::StringArray { "--plugin", pathIn (f, "Nothing.vst3") }; }, "cannot load the plug-in" },
        FailureCase { "UnknownLv2", [] (const auto&) { return juce::StringArray { "--plugin", "urn:example:no-such-plugin" }; }, "cannot load the plug-in urn:example:no-such-plugin" },
        FailureCase { "UnknownOutputFormat", [] (const auto& f) { return juce::StringArray { "--out", pathIn (f, "out.xyz") }; }, "its name has '.xyz', and the extension chooses the format: .wav, .flac" },
        FailureCase { "OutputWithoutExtension", [] (const auto& f) { return juce::StringArray { "--out", pathIn (f, "out") }; }, "its name has no extension" },
        FailureCase { "UnwritablePlot", [] (const auto& f) { return juce::StringArray { "--plot", pathIn (f, "a-file") + "/plot.png" }; }, "a-file is not a folder" },
        FailureCase { "UnwritableOutputFolder", [] (const auto& f) { return juce::StringArray { "--out", pathIn (f, "a-file") + "/out.wav" }; }, "a-file is not a folder" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
