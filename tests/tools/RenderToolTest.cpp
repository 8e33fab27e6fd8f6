// ferrovex-render run as a user runs it: a child process given a command line, judged
// by its exit code, what it prints and the files it leaves behind. The child inherits
// the test's temporary HOME, so the plug-in never touches the user's own files.

#include <gtest/gtest.h>

#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace
{
struct Outcome
{
    int exitCode;
    juce::String printed; // stdout and stderr together
};

Outcome runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { FERROVEX_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess renderer;

    if (! renderer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };

    const auto printed = renderer.readAllProcessOutput();
    renderer.waitForProcessToFinish (120000);
    return { (int) renderer.getExitCode(), printed };
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // A stereo file of silence with one sample of the given height on both channels.
    juce::File writeImpulse (double sampleRate, int impulseAt, int length) const
    {
        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        audio.setSample (0, impulseAt, impulseHeight);
        audio.setSample (1, impulseAt, impulseHeight);

        const auto file = folder.getChildFile ("impulse.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return file;
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr)
    {
        juce::WavAudioFormat wav;
        const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));

        if (reader == nullptr)
        {
            ADD_FAILURE() << file.getFullPathName() << " is not a WAV file";
            return {};
        }

        EXPECT_EQ (reader->bitsPerSample, 32u);
        EXPECT_TRUE (reader->usesFloatingPointData);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::File writeText (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }

    static constexpr float impulseHeight = 0.5f;

    juce::File folder = juce::File::createTempFile ("render-tool");
    juce::File output = folder.getChildFile ("out.wav");
};

int loudestSample (const juce::AudioBuffer<float>& audio, int channel)
{
    int loudest = 0;

    for (int sample = 0; sample < audio.getNumSamples(); ++sample)
        if (std::abs (audio.getSample (channel, sample)) > std::abs (audio.getSample (channel, loudest)))
            loudest = sample;

    return loudest;
}

// Delay line 1 alone, fully wet, without feedback: the only sound is one echo.
const juce::StringArray singleEcho { "--set", "mix_mode=3", "--set", "master_dry_wet=100", "--set", "delay1_feed=0" };

//==============================================================================
// Delay times that are whole numbers of samples, so that the echo falls on one sample.
struct EchoCase
{
    double sampleRate;
    int blockSize;
    int delayMs;
};

class RenderedEcho : public RenderTool, public ::testing::WithParamInterface<EchoCase>
{
};

TEST_P (RenderedEcho, ComesBackAfterTheDelayTimeSetOnTheCommandLine)
{
    const auto& echo = GetParam();
    // After the wet path's fade-in that follows loading.
    const auto impulseAt = (int) (0.1 * echo.sampleRate);
    const auto input = writeImpulse (echo.sampleRate, impulseAt, impulseAt + 10);

    auto arguments = singleEcho;
    arguments.addArray ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                          "--set", "delay1_time=" + juce::String (echo.delayMs),
                          "--block", juce::String (echo.blockSize), "--tail", "1" });
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    double sampleRate = 0.0;
    const auto rendered = readWav (output, &sampleRate);
    EXPECT_EQ (sampleRate, echo.sampleRate) << "an input file plays at its own rate";
    ASSERT_EQ (rendered.getNumChannels(), 2);
    EXPECT_EQ (rendered.getNumSamples(), impulseAt + 10 + (int) echo.sampleRate) << "the input and one second of tail";

    const auto echoAt = impulseAt + juce::roundToInt (echo.delayMs * echo.sampleRate / 1000.0);

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE ("channel " + std::to_string (channel));
        EXPECT_EQ (loudestSample (rendered, channel), echoAt);
        EXPECT_GT (std::abs (rendered.getSample (channel, echoAt)), 0.1f);
        EXPECT_LT (rendered.getMagnitude (channel, 0, echoAt), 1.0e-6f) << "a fully wet line alone plays nothing before its echo";
    }
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksAndTimes,
                          RenderedEcho,
                          ::testing::Values (EchoCase { 48000.0, 512, 250 },
                                             EchoCase { 44100.0, 100, 500 },
                                             EchoCase { 96000.0, 1024, 7 }));

//==============================================================================
TEST_F (RenderTool, Lv2AndVst3RenderTheSameAudio)
{
    // Choices by index: the framework's LV2 export mislabels them for its own host.
    const juce::StringArray settings { "--set", "delay1_time=375", "--set", "delay2_time=250",
                                       "--set", "mix_mode=1", "--set", "distortion_type=3",
                                       "--set", "distortion_drive=40", "--set", "delay2_damp=2500",
                                       "--set", "lfo1_sync=1", "--set", "delay1_time_mod_src=5",
                                       "--set", "delay1_time_mod_depth=30", "--tail", "1" };
    const auto viaVst3 = folder.getChildFile ("vst3.wav");
    const auto viaLv2 = folder.getChildFile ("lv2.wav");

    auto vst3Arguments = settings;
    vst3Arguments.addArray ({ "--out", viaVst3.getFullPathName() });
    auto lv2Arguments = settings;
    lv2Arguments.addArray ({ "--plugin", PluginHost::lv2Uri, "--out", viaLv2.getFullPathName() });

    for (const auto& arguments : { vst3Arguments, lv2Arguments })
    {
        const auto outcome = runRenderer (arguments);
        ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;
    }

    const auto vst3 = readWav (viaVst3);
    const auto lv2 = readWav (viaLv2);
    ASSERT_EQ (vst3.getNumSamples(), lv2.getNumSamples());
    ASSERT_GT (vst3.getMagnitude (0, vst3.getNumSamples()), 0.1f);

    float largestDifference = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < vst3.getNumSamples(); ++sample)
            largestDifference = juce::jmax (largestDifference, std::abs (vst3.getSample (channel, sample) - lv2.getSample (channel, sample)));

    EXPECT_LT (largestDifference, 1.0e-6f);
}

//==============================================================================
struct PresetCase
{
    const char* name;
    juce::StringArray extraArguments;
    int expectedDelayMs;
};

class RenderedPreset : public RenderTool, public ::testing::WithParamInterface<PresetCase>
{
};

// A preset that names only some parameters, as the plug-in's own preset files may.
constexpr const char* echoAt400Ms = R"(<?xml version="1.0" encoding="UTF-8"?>
<Ferrovex_State>
  <PARAM id="delay1_time" value="400.0"/>
  <PARAM id="mix_mode" value="3.0"/>
  <PARAM id="master_dry_wet" value="100.0"/>
  <PARAM id="delay1_feed" value="0.0"/>
  <PARAM id="no_such_parameter" value="1.0"/>
</Ferrovex_State>
)";

TEST_P (RenderedPreset, SetsTheEchoWhereThePresetAndTheLaterSettingsSay)
{
    const auto& presetCase = GetParam();
    const auto input = writeImpulse (48000.0, 4800, 4810);
    const auto preset = writeText ("Echo.fvxp", echoAt400Ms);

    juce::StringArray arguments { "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                  "--preset", preset.getFullPathName(), "--tail", "1" };
    arguments.addArray (presetCase.extraArguments);
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    EXPECT_EQ (loudestSample (readWav (output), 0), 4800 + presetCase.expectedDelayMs * 48);
}

INSTANTIATE_TEST_SUITE_P (PresetThenSettings,
                          RenderedPreset,
                          ::testing::Values (PresetCase { "PresetAlone", {}, 400 },
                                             PresetCase { "SetAfterPreset", { "--set", "delay1_time=300" }, 300 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (RenderTool, SummarisesTheRenderAndDrawsItWhenAsked)
{
    const auto input = writeImpulse (48000.0, 4800, 48000);
    const auto plot = folder.getChildFile ("pictures/render.png");

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                        "--plot", plot.getFullPathName(), "--tail", "0.5" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    EXPECT_TRUE (outcome.printed.contains ("in peak -6.0 dBFS")) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains ("1.50 s of audio at 48000 Hz")) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains ("ns per stereo frame in the plug-in")) << outcome.printed;
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line";

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid()) << "the folder of the picture is created";
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 900);

    juce::Array<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            colours.addIfNotAlreadyThere (image.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 50) << "waveforms and a spectrogram, not a blank canvas";
}

//==============================================================================
struct FailureCase
{
    const char* name;
    std::function<juce::StringArray (const juce::File& folder)> arguments;
    const char* message;
};

class RenderFailure : public RenderTool, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (RenderFailure, SaysWhatIsWrongExitsNonZeroAndWritesNothing)
{
    const auto& failure = GetParam();
    folder.getChildFile ("folder").createDirectory();
    writeText ("not-audio.wav", "This is text, not sound.");
    writeText ("a-file", "blocks a folder of this name");
    writeText ("broken.fvxp", "<Ferrovex_State><PARAM id=");

    // The case's own arguments come last, so that a case can name another output.
    juce::StringArray arguments { "--out", output.getFullPathName() };
    arguments.addArray (failure.arguments (folder));
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);

    const auto outcome = runRenderer (arguments);

    EXPECT_NE (outcome.exitCode, 0);
    EXPECT_TRUE (outcome.printed.startsWith ("ferrovex-render: ")) << outcome.printed;
    EXPECT_TRUE (outcome.printed.contains (failure.message)) << outcome.printed;
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.printed;

    const auto after = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no);
    EXPECT_FALSE (output.exists());
    EXPECT_EQ (after.size(), before.size()) << "no output and no temporary file is left";
}

juce::String pathIn (const juce::File& folder, const char* name) { return folder.getChildFile (name).getFullPathName(); }

INSTANTIATE_TEST_SUITE_P (
    EachError,
    RenderFailure,
    ::testing::Values (
        FailureCase { "MissingInput", [] (const auto& f) { return juce::StringArray { "--in", pathIn (f, "none.wav") }; }, "none.wav: no such file" },
        FailureCase { "InputIsAFolder", [] (const auto& f) { return juce::StringArray { "--in", pathIn (f, "folder") }; }, "folder: it is a folder" },
        FailureCase { "InputIsNotAudio", [] (const auto& f) { return juce::StringArray { "--in", pathIn (f, "not-audio.wav") }; }, "not-audio.wav is not an audio file" },
        FailureCase { "UnknownIdentifier", [] (const auto&) { return juce::StringArray { "--set", "delay3_time=100" }; }, "Ferrovex has no parameter with the identifier 'delay3_time'" },
        FailureCase { "ValueAboveTheRange", [] (const auto&) { return juce::StringArray { "--set", "delay1_time=3000" }; }, "delay1_time=3000: 3000 is outside its range 1 to 2000 ms" },
        FailureCase { "ValueBelowTheRange", [] (const auto&) { return juce::StringArray { "--set", "master_amp=-40" }; }, "-40 is outside its range -36.000 to 6.000 dB" },
        FailureCase { "ChoiceBeyondItsEntries", [] (const auto&) { return juce::StringArray { "--set", "mix_mode=7" }; }, "7 is outside its range 0 to 6 (0 PARALLEL, 1 SERIAL" },
        FailureCase { "ChoiceLabelUnknown", [] (const auto&) { return juce::StringArray { "--set", "mix_mode=PING PONG" }; }, "'PING PONG' names no entry" },
        FailureCase { "NormalisedBeyondOne", [] (const auto&) { return juce::StringArray { "--set-normalised", "Delay1 Time=1.5" }; }, "a normalised value is a number from 0 to 1" },
        FailureCase { "MissingVst3", [] (const auto& f) { return juce::StringArray { "--plugin", pathIn (f, "Nothing.vst3") }; }, "cannot load the plug-in" },
        FailureCase { "UnknownLv2", [] (const auto&) { return juce::StringArray { "--plugin", "urn:example:no-such-plugin" }; }, "cannot load the plug-in urn:example:no-such-plugin" },
        FailureCase { "BrokenPreset", [] (const auto& f) { return juce::StringArray { "--preset", pathIn (f, "broken.fvxp") }; }, "broken.fvxp: it is not well-formed plain XML" },
        FailureCase { "UnwritablePlot", [] (const auto& f) { return juce::StringArray { "--plot", pathIn (f, "a-file") + "/plot.png" }; }, "cannot write" },
        FailureCase { "UnwritableOutputFolder", [] (const auto& f) { return juce::StringArray { "--out", pathIn (f, "a-file") + "/out.wav" }; }, "cannot write" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
