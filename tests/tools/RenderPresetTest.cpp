// Presets given to the renderer: read and checked by the plug-in's own preset reader,
// applied as the plug-in applies them, and refused in one line when they cannot be.

#include "RenderToolFixture.h"

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace
{
// One render of the same preset, with extra options added after it and the echo delay expected.
struct PresetCase
{
    const char* name;
    // Appended after --preset, so any --set here comes later on the command line than the preset.
    juce::StringArray extraArguments;
    // In milliseconds; at 48 kHz each one is 48 samples.
    int expectedDelayMs;
};

// Lets GoogleTest print the case by its name when a test fails.
void PrintTo (const PresetCase& testCase, std::ostream* os) { *os << testCase.name; }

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
    // An impulse at sample 4800 in a 4810-sample input; the one-second tail holds the echo.
    const auto input = writeImpulse (48000.0, 4800, 4810);
    const auto preset = writeText ("Echo.fvxp", echoAt400Ms);

    juce::StringArray arguments { "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                  "--preset", preset.getFullPathName(), "--tail", "1" };
    arguments.addArray (presetCase.extraArguments);
    const auto outcome = runRenderer (arguments);
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    // For 400 ms: 4800 + 400 × 48 = 24000. For the --set case: 4800 + 300 × 48 = 19200.
    EXPECT_EQ (loudestSample (readAudioFile (output).samples, 0), 4800 + presetCase.expectedDelayMs * 48);
}

// The third case loads the plug-in through its LV2 URI and expects the same 400 ms, so the preset
// applies the same way along both paths.
INSTANTIATE_TEST_SUITE_P (PresetThenSettings,
                          RenderedPreset,
                          ::testing::Values (PresetCase { "PresetAlone", {}, 400 },
                                             PresetCase { "SetAfterPreset", { "--set", "delay1_time=300" }, 300 },
                                             PresetCase { "ThroughTheLv2", { "--plugin", "http://quillon.example/plugins/ferrovex" }, 400 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// The plug-in reads a value as its leading number and limits it to the range: so does
// a preset given to the renderer.
TEST_F (RenderTool, ReadsAPresetsValuesAsThePlugInDoes)
{
    const auto input = writeImpulse (48000.0, 4800, 4810);
    // Each value tests one rule. The root is written in lower case and still accepted, since the
    // render must succeed. "3.4 (solo 1)" is read as its leading number. 1e999 is beyond any float
    // and ends at the top of the range. -5 is limited up to the bottom. delay1_time appears twice,
    // and "250ms" is read as 250.
    const auto preset = writeText ("Odd.fvxp", R"xml(<ferrovex_state>
        <PARAM id="mix_mode" value="3.4 (solo 1)"/><PARAM id="master_dry_wet" value="1e999"/>
        <PARAM id="delay1_feed" value="-5"/><PARAM id="delay1_time" value="900"/><PARAM id="delay1_time" value="250ms"/>
        </ferrovex_state>)xml");

    const auto outcome = runRenderer ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                        "--preset", preset.getFullPathName(), "--tail", "1" });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.printed;

    const auto rendered = readAudioFile (output).samples;
    // The later delay1_time wins: 4800 + 250 × 48 = 16800.
    EXPECT_EQ (loudestSample (rendered, 0), 4800 + 250 * 48) << "the last value given, read up to its unit";
    // The input's impulse at 4800 lies inside the checked range, so near silence there means no
    // dry signal was mixed in.
    EXPECT_LT (rendered.getMagnitude (0, 0, 4800 + 250 * 48), 1.0e-6f) << "fully wet, and no feedback";
}

//==============================================================================
struct HostilePresetCase
{
    // Names the test instance.
    const char* name;
    // Receives the fixture so that it can call writeText, and the test folder for files made in
    // place.
    std::function<juce::File (const RenderTool&, const juce::File& folder)> makePreset;
    // The reason the refusal is expected to contain.
    const char* message;
};

void PrintTo (const HostilePresetCase& testCase, std::ostream* os) { *os << testCase.name; }

class HostilePreset : public RenderTool, public ::testing::WithParamInterface<HostilePresetCase>
{
};

TEST_P (HostilePreset, IsRefusedInOneLineWithoutRevealingOrWritingAnything)
{
    const auto& hostile = GetParam();
    // Content a crafted preset might try to pull in, for example through an external entity; it
    // must never appear in the output.
    const auto secret = writeText ("secret.txt", "PRIVATE-CONTENT-OF-ANOTHER-FILE");
    const auto preset = hostile.makePreset (*this, folder);
    // Taken after the preset exists, so only files the renderer might add are caught.
    const auto before = everythingIn (folder);

    const auto outcome = runRenderer ({ "--out", output.getFullPathName(), "--preset", preset.getFullPathName(), "--tail", "0" });

    // The substring keeps a failure message short even if the renderer printed megabytes.
    EXPECT_EQ (outcome.exitCode, 1) << "an error, not a crash or a hang: " << outcome.printed.substring (0, 500);
    EXPECT_TRUE (outcome.printed.startsWith ("ferrovex-render: cannot use the preset " + preset.getFullPathName() + ": "))
        << outcome.printed.substring (0, 500);
    EXPECT_TRUE (outcome.printed.contains (hostile.message)) << outcome.printed.substring (0, 500);
    EXPECT_FALSE (outcome.printed.contains ("PRIVATE-CONTENT")) << "no other file's content is shown";
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line";
    // No output or temporary file was created for a refused preset.
    EXPECT_EQ (everythingIn (folder), before);
}

// Wraps the given elements in the root element the reader expects.
juce::String preset (const juce::String& inside) { return "<Ferrovex_State>" + inside + "</Ferrovex_State>"; }

// TenMegabyteAttribute is 10 << 20 = 10485760 bytes, far over the 1024 KB limit.
// SettingNoParameter's 500000-byte id stays under that limit, so it reaches the parameter check,
// and its second PARAM has no value.
INSTANTIATE_TEST_SUITE_P (
    Crafted,
    HostilePreset,
    ::testing::Values (
        HostilePresetCase { "FiftyThousandNestedElements", [] (const auto& tool, const auto&) { return tool.writeText ("deep.fvxp", preset (juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000))); }, "it is not well-formed plain XML" },
        HostilePresetCase { "EndlessDevice", [] (const auto&, const auto&) { return juce::File ("/dev/zero"); }, "it is not a regular file" },
        HostilePresetCase { "NamedPipe", [] (const auto&, const auto& f) { ::mkfifo (f.getChildFile ("pipe.fvxp").getFullPathName().toRawUTF8(), 0600); return f.getChildFile ("pipe.fvxp"); }, "it is not a regular file" },
        HostilePresetCase { "DocumentTypeNamingADevice", [] (const auto& tool, const auto&) { return tool.writeText ("zero.fvxp", "<!DOCTYPE x SYSTEM \"/dev/zero\">" + preset ("")); }, "without a document type" },
        HostilePresetCase { "ExternalEntityNamingAnotherFile", [] (const auto& tool, const auto& f) { return tool.writeText ("entity.fvxp", "<!DOCTYPE Ferrovex_State [<!ENTITY e SYSTEM \"" + f.getChildFile ("secret.txt").getFullPathName() + "\">]>" + preset ("<PARAM id=\"&e;\" value=\"1\"/>")); }, "without a document type" },
        HostilePresetCase { "TenMegabyteAttribute", [] (const auto& tool, const auto&) { return tool.writeText ("huge.fvxp", preset ("<PARAM id=\"" + juce::String::repeatedString ("x", 10 << 20) + "\" value=\"1\"/>")); }, "it is larger than a preset can be (1024 KB)" },
        HostilePresetCase { "MoreClosingTagsThanOpening", [] (const auto& tool, const auto&) { return tool.writeText ("closing.fvxp", preset ("<PARAM id=\"delay1_time\" value=\"5\"/>") + "</Ferrovex_State>"); }, "it is not well-formed plain XML" },
        HostilePresetCase { "AnotherRoot", [] (const auto& tool, const auto&) { return tool.writeText ("other.fvxp", "<OtherPlugin><PARAM id=\"delay1_time\" value=\"5\"/></OtherPlugin>"); }, "it is not a Ferrovex preset" },
        HostilePresetCase { "SettingNoParameter", [] (const auto& tool, const auto&) { return tool.writeText ("none.fvxp", preset ("<PARAM id=\"" + juce::String::repeatedString ("y", 500000) + "\" value=\"1\"/><PARAM id=\"delay1_time\"/>")); }, "it sets no parameter of Ferrovex" },
        HostilePresetCase { "Missing", [] (const auto&, const auto& f) { return f.getChildFile ("none.fvxp"); }, "no such file" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// A plain C LV2 plug-in built for the tests, found where LV2_PATH points.
class OtherPlugin : public RenderTool
{
protected:
    // Saves LV2_PATH before pointing it at the test plug-ins, so TearDown can put it back for the
    // later tests in the same process.
    void SetUp() override
    {
        RenderTool::SetUp();
        previousPath = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});
        ::setenv ("LV2_PATH", FERROVEX_TEST_LV2_FOLDER, 1);
    }

    void TearDown() override
    {
        // An empty saved value is treated as unset, so a variable that was set but empty comes
        // back unset.
        if (previousPath.isEmpty())
            ::unsetenv ("LV2_PATH");
        else
            ::setenv ("LV2_PATH", previousPath.toRawUTF8(), 1);

        RenderTool::TearDown();
    }

    // The URI of the plain C gain plug-in in FERROVEX_TEST_LV2_FOLDER.
    static constexpr const char* gainUri = "http://quillon.example/tests/gain";
    // LV2_PATH as it was before SetUp.
    juce::String previousPath;
};

TEST_F (OtherPlugin, RendersThroughItButRefusesAFerrovexPresetForIt)
{
    const auto input = writeImpulse (48000.0, 100, 4800);
    const auto rendered = runRenderer ({ "--plugin", gainUri, "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                         "--set", "gain=2", "--tail", "0" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.printed;
    // gain=2 doubles the impulse at sample 100.
    EXPECT_FLOAT_EQ (readAudioFile (output).samples.getSample (0, 100), 2.0f * impulseHeight);

    const auto preset = writeText ("Echo.fvxp", R"(<Ferrovex_State><PARAM id="delay1_time" value="400"/></Ferrovex_State>)");
    // The preset is refused before anything is rendered, so no --in is needed and refused.wav must
    // not appear.
    const auto refused = runRenderer ({ "--plugin", gainUri, "--preset", preset.getFullPathName(),
                                        "--out", folder.getChildFile ("refused.wav").getFullPathName() });

    EXPECT_EQ (refused.exitCode, 1) << refused.printed;
    // The refusal names the preset file and the plug-in's display name.
    EXPECT_TRUE (refused.printed.contains ("Echo.fvxp is a Ferrovex preset, and Test Gain is not Ferrovex")) << refused.printed;
    // No output file is created for the refused render.
    EXPECT_FALSE (folder.getChildFile ("refused.wav").exists());
}

// A plug-in installed twice, in ~/.lv2 and in LV2_PATH: the LV2 library's own warnings
// about it never reach the user. A render through it says once, in our words, which
// copy it uses (the one in ~/.lv2, which LV2 hosts read first); a failure of another
// plug-in stays one line.
TEST_F (OtherPlugin, SaysOnceWhichOfTwoInstalledCopiesItUses)
{
    const auto bundle = juce::File (FERROVEX_TEST_LV2_FOLDER).getChildFile ("test-gain.lv2");
    // A second copy of the bundle in the user's LV2 folder, next to the one LV2_PATH points to.
    const juce::File usersCopy ("~/.lv2/test-gain.lv2");
    ASSERT_TRUE (bundle.copyDirectoryTo (usersCopy));

    const auto rendered = runRenderer ({ "--plugin", gainUri, "--out", output.getFullPathName(), "--tail", "0" });
    const auto unknown = runRenderer ({ "--plugin", "urn:example:no-such-plugin", "--out", output.getFullPathName() });
    // Removed before any assertion, so a failed ASSERT cannot leave the copy in the user's home
    // folder.
    usersCopy.deleteRecursively();

    ASSERT_EQ (rendered.exitCode, 0) << rendered.printed;
    const auto lines = juce::StringArray::fromLines (rendered.printed.trim());
    // Exactly two lines: the notice about the two copies and the render's summary, with nothing
    // from the LV2 library.
    ASSERT_EQ (lines.size(), 2) << rendered.printed;
    EXPECT_EQ (lines[0], "ferrovex-render: 2 copies of " + juce::String (gainUri) + " are installed: this uses the one in "
                             + usersCopy.getFullPathName() + ", not the one in " + bundle.getFullPathName());
    EXPECT_TRUE (lines[1].startsWith ("demo signal -> out.wav")) << rendered.printed;

    EXPECT_EQ (unknown.exitCode, 1);
    // The plug-in failure is the only line printed, with no library warning before it.
    EXPECT_EQ (unknown.printed.trim(), "ferrovex-render: cannot load the plug-in urn:example:no-such-plugin: LV2 finds 0 plug-ins in urn:example:no-such-plugin");
}

// What the LV2 library says about a plug-in it cannot open is part of the renderer's one
// line, not printed ahead of it.
TEST_F (OtherPlugin, APluginThatCannotBeOpenedIsRefusedInOneLineSayingWhy)
{
    // A copy of the bundle inside the test folder, which is then made unusable.
    const auto broken = folder.getChildFile ("lv2").getChildFile ("test-gain.lv2");
    ASSERT_TRUE (juce::File (FERROVEX_TEST_LV2_FOLDER).getChildFile ("test-gain.lv2").copyDirectoryTo (broken));
    // The bundle still describes the plug-in, but its library is gone, so LV2 finds the plug-in
    // yet cannot open it. TearDown restores LV2_PATH after the change below.
    ASSERT_TRUE (broken.getChildFile ("test_gain.so").deleteFile());
    ::setenv ("LV2_PATH", broken.getParentDirectory().getFullPathName().toRawUTF8(), 1);

    const auto outcome = runRenderer ({ "--plugin", gainUri, "--out", output.getFullPathName() });

    EXPECT_EQ (outcome.exitCode, 1);
    // The prefix shows the renderer's own wording, followed by the reason it could not create the
    // plug-in.
    EXPECT_TRUE (outcome.printed.startsWith ("ferrovex-render: cannot load the plug-in " + juce::String (gainUri) + ": cannot create Test Gain (LV2): "))
        << outcome.printed;
    // The library's own error, naming the missing file, is carried inside the one line.
    EXPECT_TRUE (outcome.printed.contains ("(Failed to open library " + broken.getChildFile ("test_gain.so").getFullPathName())) << outcome.printed;
    EXPECT_EQ (outcome.printed.trim().indexOfChar ('\n'), -1) << "one line: " << outcome.printed;
}
} // namespace
