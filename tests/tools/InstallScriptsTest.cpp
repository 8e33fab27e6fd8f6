// The per-user install and uninstall scripts run as a user runs them, in a home of
// their own that already holds some of the user's files: the uninstall must leave
// exactly the user's files behind, and neither script may replace one of them. The
// system-wide install they look for (the Debian package's, below /usr) is a folder of
// the test's own, so what is installed on the machine plays no part.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <map>

namespace
{
struct Outcome
{
    int exitCode;
    juce::String printed;
};

Outcome runScript (const juce::File& home, const juce::File& systemPrefix, const juce::String& script, const juce::StringArray& arguments = {})
{
    juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "FERROVEX_SYSTEM_PREFIX=" + systemPrefix.getFullPathName(), "bash",
                                juce::File (FERROVEX_SOURCE_DIR).getChildFile ("scripts/" + script).getFullPathName() };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + script };

    const auto printed = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), printed };
}

// Every file below the home, by its path there, with its content.
std::map<juce::String, juce::MemoryBlock> filesIn (const juce::File& home)
{
    std::map<juce::String, juce::MemoryBlock> files;

    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (files[entry.getFile().getRelativePathFrom (home)]);

    return files;
}

class InstallScripts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (systemPrefix.createDirectory());
    }

    void TearDown() override
    {
        home.deleteRecursively();
        systemPrefix.deleteRecursively();
    }

    Outcome run (const juce::String& script, const juce::StringArray& arguments = {}) const
    {
        return runScript (home, systemPrefix, script, arguments);
    }

    juce::File write (const juce::String& path, const juce::String& content) const
    {
        const auto file = home.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    juce::File home { juce::File::createTempFile ("ferrovex-install-home") };
    juce::File systemPrefix { juce::File::createTempFile ("ferrovex-system-prefix") };
    const juce::String presets { ".config/Quillon/Presets/Ferrovex/" };
    const juce::String vst3Presets { ".vst3/presets/Quillon/Ferrovex/" };
};

TEST_F (InstallScripts, UninstallRemovesWhatTheInstallPutThereAndKeepsTheUsersFiles)
{
    write (presets + "My Sound.fvxp", "the user's own preset");
    write (presets + "Slapback.fvxp", "the user's own preset under a factory name");
    write (vst3Presets + "Slapback.vstpreset", "saved by the user's VST3 host");
    write (".config/Quillon/Ferrovex.prefs", "<PROPERTIES/>");
    write (".vst3/Another.vst3/Contents/x86_64-linux/Another.so", "another plug-in");
    const auto before = filesIn (home);

    const auto factoryPresets = juce::File (FERROVEX_SOURCE_DIR).getChildFile ("presets").getNumberOfChildFiles (juce::File::findFiles, "*.fvxp");
    ASSERT_GE (factoryPresets, 12);

    // Installing again copies nothing: every preset is there already.
    const juce::String firstAndSecondRun[] { "factory presets: " + juce::String (factoryPresets - 1) + " copied, 1 already present",
                                             "factory presets: 0 copied, " + juce::String (factoryPresets) + " already present" };
    for (const auto& said : firstAndSecondRun)
    {
        const auto installed = run ("install-built.sh", { FERROVEX_BUILD_DIR });
        ASSERT_EQ (installed.exitCode, 0) << installed.printed;
        EXPECT_TRUE (installed.printed.contains (said)) << installed.printed;
    }

    for (const auto* path : { ".vst3/Ferrovex.vst3", ".lv2/Ferrovex.lv2", ".lv2/Ferrovex-presets.lv2" })
        EXPECT_TRUE (home.getChildFile (path).isDirectory()) << path;
    EXPECT_TRUE (home.getChildFile (".local/bin/Ferrovex").existsAsFile());
    EXPECT_EQ (home.getChildFile (presets).getNumberOfChildFiles (juce::File::findFiles, "*.fvxp"), factoryPresets + 1);
    EXPECT_EQ (home.getChildFile (vst3Presets).getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), factoryPresets);
    for (const auto& [path, content] : before)
        EXPECT_TRUE (home.getChildFile (path).loadFileAsString() == content.toString()) << path << " was replaced";

    // A factory preset the user changed after the install is the user's from then on.
    const auto changed = write (presets + "Cascade.fvxp", "changed by the user");
    auto expected = before;
    changed.loadFileAsData (expected[changed.getRelativePathFrom (home)]);

    const auto uninstalled = run ("uninstall.sh");
    ASSERT_EQ (uninstalled.exitCode, 0) << uninstalled.printed;

    const auto after = filesIn (home);
    juce::StringArray left;
    for (const auto& entry : after)
        left.add (entry.first);
    juce::StringArray kept;
    for (const auto& entry : expected)
        kept.add (entry.first);
    EXPECT_EQ (left, kept);
    EXPECT_TRUE (after == expected);

    for (const auto* said : { "Cascade.fvxp: changed since it was installed", "kept your presets: 3 in",
                              "kept your VST3 presets: 1 in", "kept your preferences" })
        EXPECT_TRUE (uninstalled.printed.contains (said)) << said << " in\n" << uninstalled.printed;

    const auto again = run ("uninstall.sh");
    EXPECT_EQ (again.exitCode, 0);
    EXPECT_TRUE (filesIn (home) == expected);
}

// With Ferrovex installed for every user, as the Debian package installs it, a second
// copy for the user is installed only when asked for, and every script says what it sees.
TEST_F (InstallScripts, BesideTheSystemWideFerrovexNothingIsInstalledUnlessAsked)
{
    for (const auto* bundle : { "lib/vst3/Ferrovex.vst3", "lib/lv2/Ferrovex.lv2" })
        ASSERT_TRUE (systemPrefix.getChildFile (bundle).createDirectory());
    write (presets + "My Sound.fvxp", "the user's own preset");
    const auto before = filesIn (home);
    const auto seen = "Ferrovex is installed for every user (" + systemPrefix.getChildFile ("lib/vst3/Ferrovex.vst3").getFullPathName()
                    + ", " + systemPrefix.getChildFile ("lib/lv2/Ferrovex.lv2").getFullPathName() + ")";

    // The whole install stops before it builds anything.
    for (const auto& [script, arguments] : { std::pair { "install.sh", juce::StringArray() },
                                             std::pair { "install-built.sh", juce::StringArray { FERROVEX_BUILD_DIR } } })
    {
        const auto refused = run (script, arguments);
        EXPECT_EQ (refused.exitCode, 1) << refused.printed;
        EXPECT_TRUE (refused.printed.contains (seen)) << refused.printed;
        EXPECT_TRUE (refused.printed.contains ("Nothing was installed")) << refused.printed;
        EXPECT_TRUE (refused.printed.contains (juce::String (script) + " --alongside-package")) << refused.printed;
        EXPECT_TRUE (filesIn (home) == before) << script;
    }

    const auto alongside = run ("install-built.sh", { "--alongside-package", FERROVEX_BUILD_DIR });
    ASSERT_EQ (alongside.exitCode, 0) << alongside.printed;
    EXPECT_TRUE (alongside.printed.contains (seen + "; this build is installed for you beside it, as asked")) << alongside.printed;
    EXPECT_TRUE (home.getChildFile (".lv2/Ferrovex.lv2").isDirectory());

    const auto uninstalled = run ("uninstall.sh");
    ASSERT_EQ (uninstalled.exitCode, 0) << uninstalled.printed;
    EXPECT_TRUE (uninstalled.printed.contains (seen + "; it stays (sudo apt remove ferrovex removes it)")) << uninstalled.printed;
    EXPECT_FALSE (home.getChildFile (".lv2/Ferrovex.lv2").exists());
    EXPECT_TRUE (systemPrefix.getChildFile ("lib/lv2/Ferrovex.lv2").isDirectory());
}
} // namespace
