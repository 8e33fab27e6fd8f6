#include "../tools/RenderToolFixture.h"

#include "PluginHost.h"

#include <map>

// Ferrovex in the DAW that Debian ships, Ardour 7, run headless through its Lua
// interpreter on the dummy audio backend: its preset menu's presets in both formats,
// one loaded as the menu loads it, and what the tracks then play, compared with the
// renderer's output for the same preset and input. Ardour runs with a home folder of
// its own and an environment of only what is set here, and sees only the plug-ins
// built here: the VST3 through its scanner's cache for the one bundle linked into the
// home folder, the LV2 through LV2_PATH.
namespace
{
constexpr auto presetName = "Slapback";
constexpr double secondsOfAudio = 3.0;
constexpr double sampleRate = 48000.0;
// The dummy backend runs Ardour's engine in blocks of 1024 samples; the renderer plays
// in the same blocks.
constexpr int ardourBlockSize = 1024;
// The renderer's settled start and Ardour's running plug-in begin from different
// states; both have forgotten them by then.
constexpr double comparedFromSeconds = 0.5;
// Both play the same processor on the same input, in the same blocks; what remains is
// the float rounding of the delay lines' interpolated reads. A line computes its read
// position in float from its write position, which runs up to the length of its memory
// (over 10^5 samples at 48 kHz), where one float step is 1/128 of a sample; the two
// hosts' write positions differ. Noise whose samples move by up to 0.5 from one to the
// next, read up to 1/256 of a sample off, differs by up to about 2e-3 (measured: 1e-4).
// A preset left unapplied, or one delay time 1 ms off, differs by 0.2.
constexpr float tolerance = 2.0e-3f;
constexpr int ardourTimeLimitSeconds = 60;
constexpr auto completionMarker = "ferrovex-ardour-test-complete";

juce::File testFolder (const char* name) { return juce::File (FERROVEX_ARDOUR_TESTS).getChildFile (name); }

struct ChildOutcome
{
    int exitCode = -1;
    juce::String printed;
};

// Runs a program with a time limit and an environment of only the given variables.
ChildOutcome runWithEnvironment (const juce::StringArray& environment, const juce::StringArray& command, int timeLimitSeconds)
{
    juce::StringArray words { "/usr/bin/env", "-i" };
    words.addArray (environment);
    words.addArray ({ "/usr/bin/timeout", "--kill-after=5", juce::String (timeLimitSeconds) });
    words.addArray (command);

    juce::ChildProcess child;
    if (! child.start (words, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command[0] };

    ChildOutcome outcome;
    outcome.printed = child.readAllProcessOutput();
    // The exit code is known only once the child has been waited for.
    child.waitForProcessToFinish (10000);
    outcome.exitCode = (int) child.getExitCode();
    return outcome;
}

// What the session script reported, by its lines' first two words (a step and what it
// was done to, such as a format): the rest of each line, split at its tabs.
using Report = std::map<juce::String, juce::StringArray>;

juce::StringArray reported (const Report& report, const juce::String& step)
{
    const auto found = report.find (step);

    if (found == report.end())
    {
        ADD_FAILURE() << "Ardour's session did not report \"" << step << "\"";
        return {};
    }

    return found->second;
}

Report parseReport (const juce::String& printed)
{
    Report report;

    for (const auto& line : juce::StringArray::fromLines (printed))
    {
        auto words = juce::StringArray::fromTokens (line, "\t", {});

        if (words.size() >= 2)
        {
            const auto key = words[0] + " " + words[1];
            words.removeRange (0, 2);
            report[key] = words;
        }
        else if (words.size() == 1)
        {
            report[words[0]] = {};
        }
    }

    return report;
}

// Ardour bounces a track as one file per channel.
juce::AudioBuffer<float> readChannels (const juce::StringArray& files)
{
    juce::AudioBuffer<float> audio;

    for (int channel = 0; channel < files.size(); ++channel)
    {
        const auto read = readAudioFile (juce::File (files[channel]));
        EXPECT_EQ (read.info.channels, 1) << files[channel];
        EXPECT_EQ (read.info.samplerate, (int) sampleRate) << files[channel];

        if (channel == 0)
            audio.setSize (files.size(), read.samples.getNumSamples());

        if (read.samples.getNumSamples() != audio.getNumSamples())
        {
            ADD_FAILURE() << files[channel] << " has another length than " << files[0];
            return {};
        }

        audio.copyFrom (channel, 0, read.samples, 0, 0, audio.getNumSamples());
    }

    return audio;
}

struct Difference
{
    float largest = 0.0f;
    int atFrame = -1, onChannel = -1;
};

Difference largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int fromFrame)
{
    Difference difference;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int frame = fromFrame; frame < a.getNumSamples(); ++frame)
            if (const auto gap = std::abs (a.getSample (channel, frame) - b.getSample (channel, frame)); gap > difference.largest)
                difference = { gap, frame, channel };

    return difference;
}

// Ardour trusts a scan-cache entry only when the whole seconds of its modification time
// are past those of the module's, so a module the build has only just linked is scanned
// in the next second.
void waitForTheSecondAfterChanging (const juce::File& file)
{
    const auto nextSecond = (file.getLastModificationTime().toMilliseconds() / 1000 + 1) * 1000;

    while (juce::Time::currentTimeMillis() < nextSecond)
        juce::Thread::sleep (20);
}

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;

    for (const auto& preset : juce::File (FERROVEX_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.fvxp"))
        names.add (preset.getFileNameWithoutExtension());

    names.sort (false);
    return names;
}

class ArdourHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        installForArdour();
    }

    void TearDown() override { folder.deleteRecursively(); }

    // The built VST3 where Ardour looks for bundles, and its presets where VST3 hosts
    // look for them; the LV2 and its presets bundle are found through LV2_PATH.
    void installForArdour()
    {
        const auto vst3 = home.getChildFile (".vst3/Ferrovex.vst3");
        ASSERT_TRUE (vst3.getParentDirectory().createDirectory());
        ASSERT_TRUE (PluginHost::vst3Bundle().createSymbolicLink (vst3, false));

        const auto presets = home.getChildFile (".vst3/presets/Quillon/Ferrovex");
        ASSERT_TRUE (presets.createDirectory());

        for (const auto& preset : juce::File (FERROVEX_HOST_PRESETS).getChildFile ("vst3").findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            ASSERT_TRUE (preset.copyFileTo (presets.getChildFile (preset.getFileName())));

        // Ardour loads a VST3 only once its scanner has written the bundle's entry into
        // the scan cache; the scanner finds Ardour's libraries only when told where.
        const juce::File scanner (FERROVEX_ARDOUR_VST3_SCANNER);

        for (const auto& module : vst3.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so"))
            waitForTheSecondAfterChanging (module);

        const auto scan = runWithEnvironment (environment ({ "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName() }),
                                              { scanner.getFullPathName(), "-f", vst3.getFullPathName() },
                                              ardourTimeLimitSeconds);
        ASSERT_TRUE (scan.printed.contains ("Found Plugin: Ferrovex")) << scan.printed;
    }

    juce::StringArray environment (const juce::StringArray& extra = {}) const
    {
        juce::StringArray variables { "HOME=" + home.getFullPathName(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                      "LV2_PATH=" + PluginHost::lv2Bundle().getParentDirectory().getFullPathName() + ":"
                                          + juce::File (FERROVEX_HOST_PRESETS).getChildFile ("lv2").getFullPathName() };
        variables.addArray (extra);
        return variables;
    }

    ChildOutcome runSession()
    {
        return runWithEnvironment (environment(),
                                   { FERROVEX_ARDOUR_LUA, testFolder ("preset-render.lua").getFullPathName(),
                                     folder.getChildFile ("session").getFullPathName(), presetName, juce::String (secondsOfAudio) },
                                   ardourTimeLimitSeconds);
    }

    // The renderer on the tracks' input, with the preset's file, in Ardour's blocks.
    juce::AudioBuffer<float> renderReference (const juce::AudioBuffer<float>& input)
    {
        const auto in = folder.getChildFile ("input.wav");
        const auto out = folder.getChildFile ("reference.wav");
        writeAudioFile (in, input, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

        const auto rendered = runRenderer ({ "--plugin", PluginHost::vst3Bundle().getFullPathName(),
                                             "--preset", juce::File (FERROVEX_FACTORY_PRESETS).getChildFile (presetName + juce::String (".fvxp")).getFullPathName(),
                                             "--block", juce::String (ardourBlockSize), "--tail", "0",
                                             "--in", in.getFullPathName(), "--out", out.getFullPathName() });
        EXPECT_EQ (rendered.exitCode, 0) << rendered.printed;
        return readAudioFile (out).samples;
    }

    juce::File folder = juce::File::createTempFile ("ardour-host");
    juce::File home = folder.getChildFile ("home");
};

TEST_F (ArdourHost, LoadsAFactoryPresetFromItsPresetMenuInBothFormatsAndPlaysWhatTheRendererPlays)
{
    const auto session = runSession();
    const auto report = parseReport (session.printed);

    // Ardour 7.3 may abort while it tears down a session whose work is done; that is
    // Ardour's, not the plug-in's. Anything short of the last step is a failure.
    ASSERT_TRUE (report.count (completionMarker) == 1)
        << (session.exitCode == 124 || session.exitCode == 137
                ? "Ardour did not finish within " + juce::String (ardourTimeLimitSeconds) + " s (a preset load that never returns?)"
                : "Ardour stopped with exit code " + juce::String (session.exitCode))
        << "; what it printed:\n" << session.printed;

    if (session.exitCode != 0)
        std::cout << "[ ardour   ] exit code " << session.exitCode << " after the session's work was done" << std::endl;

    ASSERT_EQ (reported (report, "engine block").joinIntoString (" "), juce::String (ardourBlockSize)) << session.printed;
    const auto input = readChannels (reported (report, "bounced input"));
    ASSERT_EQ (input.getNumChannels(), 2);
    ASSERT_EQ (input.getNumSamples(), (int) (secondsOfAudio * sampleRate));
    const auto reference = renderReference (input);
    ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());

    const std::map<juce::String, juce::String> identities { { "VST3", "ABCDEF019182FAEB516C6F6E46727678" },
                                                           { "LV2", PluginHost::lv2Uri } };

    for (const auto& [format, identity] : identities)
    {
        SCOPED_TRACE (format);
        EXPECT_EQ (reported (report, "plugin " + format).joinIntoString (""), identity);

        auto offered = reported (report, "presets " + format);
        offered.sort (false);
        EXPECT_EQ (offered.joinIntoString (" | "), factoryPresetNames().joinIntoString (" | ")) << "the presets Ardour lists";

        ASSERT_EQ (reported (report, "loaded " + format)[0], "true");
        std::cout << "[ ardour   ] " << format << ": " << presetName << " loaded from Ardour's preset menu in "
                  << reported (report, "loaded " + format)[1] << " ms" << std::endl;

        const auto played = readChannels (reported (report, "bounced " + format));
        ASSERT_EQ (played.getNumChannels(), 2);
        ASSERT_EQ (played.getNumSamples(), reference.getNumSamples());

        const auto difference = largestDifference (played, reference, (int) (comparedFromSeconds * sampleRate));
        std::cout << "[ ardour   ] " << format << ": largest difference from the renderer " << difference.largest << std::endl;
        EXPECT_LE (difference.largest, tolerance) << "at frame " << difference.atFrame << " of channel " << difference.onChannel;
    }
}
} // namespace
