// The per-user install and uninstall scripts run as a user runs them, in a home of
// their own that already holds some of the user's files: the uninstall must leave
// exactly the user's files behind, and neither script may replace one of them, write
// through a link, or lose track of what it installed when it is cut short. The
// system-wide install they look for (the Debian package's, below /usr) is a folder of
// the test's own, so what is installed on the machine plays no part.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

struct Outcome
{
    int exitCode;
    juce::String printed;
};

Outcome runScript (const juce::File& home, const juce::File& systemPrefix, const juce::String& script,
                   const juce::StringArray& arguments, const juce::StringArray& environment)
{
    juce::StringArray command { "env", "HOME=" + home.getFullPathName(),
                                "FERROVEX_SYSTEM_PREFIX=" + systemPrefix.getFullPathName() };
    command.addArray (environment);
    // Through a shell of its own, so that a script ended by a signal has an exit status.
    command.addArray ({ "bash", "-c", "bash \"$@\"; exit $?", "run-script",
                        juce::File (FERROVEX_SOURCE_DIR).getChildFile ("scripts/" + script).getFullPathName() });
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + script };

    const auto printed = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), printed };
}

// The checksum the install records for a file.
juce::String checksumOf (const juce::File& file)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "sha256sum", file.getFullPathName() }))
        return {};
    return process.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false);
}

// Everything below the home but folders, by its path there, without following links:
// a file by its content, a link by where it leads, a pipe as a pipe.
std::map<std::string, std::string> contentsOf (const juce::File& home)
{
    std::map<std::string, std::string> entries;
    const fs::path root (home.getFullPathName().toStdString());

    for (const auto& entry : fs::recursive_directory_iterator (root))
    {
        const auto path = entry.path().lexically_relative (root).string();
        const auto status = entry.symlink_status();

        if (fs::is_symlink (status))
            entries[path] = "link to " + fs::read_symlink (entry.path()).string();
        else if (fs::is_fifo (status))
            entries[path] = "pipe";
        else if (fs::is_regular_file (status))
        {
            std::ifstream file (entry.path(), std::ios::binary);
            entries[path].assign (std::istreambuf_iterator<char> (file), {});
        }
    }

    return entries;
}

// The install's working folders, wherever one was left.
juce::StringArray workingFoldersIn (const juce::File& home)
{
    juce::StringArray found;
    for (const auto& entry : fs::recursive_directory_iterator (home.getFullPathName().toStdString()))
        if (entry.path().filename().string().rfind (".ferrovex-install.", 0) == 0)
            found.add (entry.path().string());
    return found;
}

juce::String differences (const std::map<std::string, std::string>& expected, const std::map<std::string, std::string>& actual)
{
    juce::String text;
    for (const auto& [path, content] : expected)
        if (actual.count (path) == 0)
            text << "missing: " << path << "\n";
        else if (actual.at (path) != content)
            text << "changed: " << path << "\n";
    for (const auto& [path, content] : actual)
        if (expected.count (path) == 0)
            text << "left behind: " << path << "\n";
    return text;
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

    // install-built.sh installs this build unless the arguments name another.
    Outcome run (const juce::String& script, const juce::StringArray& environment = {},
                 juce::StringArray arguments = {}) const
    {
        if (script == "install-built.sh" && arguments.isEmpty())
            arguments.add (FERROVEX_BUILD_DIR);
        return runScript (home, systemPrefix, script, arguments, environment);
    }

    juce::File write (const juce::String& path, const juce::String& content) const
    {
        const auto file = home.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content, false, false, "\n");
        return file;
    }

    void link (const juce::String& path, const juce::String& leadsTo) const
    {
        const auto file = home.getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (home.getChildFile (leadsTo).createSymbolicLink (file, false)) << path;
    }

    // What a user's home holds before any install: presets of their own, one under a
    // factory preset's name, a VST3 host's preset, preferences and another plug-in.
    void writeUsersFiles() const
    {
        write (presets + "My Sound.fvxp", "the user's own preset");
        write (presets + "Slapback.fvxp", "the user's own preset under a factory name");
        write (vst3Presets + "Slapback.vstpreset", "saved by the user's VST3 host");
        write (".config/Quillon/Ferrovex.prefs", "<PROPERTIES/>");
        write (".vst3/Another.vst3/Contents/x86_64-linux/Another.so", "another plug-in");
    }

    static int numberOfFactoryPresets()
    {
        return juce::File (FERROVEX_SOURCE_DIR).getChildFile ("presets").getNumberOfChildFiles (juce::File::findFiles, "*.fvxp");
    }

    juce::File home { juce::File::createTempFile ("ferrovex-install-home") };
    juce::File systemPrefix { juce::File::createTempFile ("ferrovex-system-prefix") };
    const juce::String presets { ".config/Quillon/Presets/Ferrovex/" };
    const juce::String vst3Presets { ".vst3/presets/Quillon/Ferrovex/" };
};

TEST_F (InstallScripts, UninstallRemovesWhatTheInstallPutThereAndKeepsTheUsersFiles)
{
    writeUsersFiles();
    const auto before = contentsOf (home);
    const auto factoryPresets = numberOfFactoryPresets();
    ASSERT_GE (factoryPresets, 12);

    // Installing again copies nothing: every preset is there already, and the one under
    // a factory name is still the user's.
    const juce::String firstAndSecondRun[] { "factory presets: " + juce::String (factoryPresets - 1) + " copied, 0 already installed, 1 of yours kept",
                                             "factory presets: 0 copied, " + juce::String (factoryPresets - 1) + " already installed, 1 of yours kept" };
    for (const auto& said : firstAndSecondRun)
    {
        const auto installed = run ("install-built.sh");
        ASSERT_EQ (installed.exitCode, 0) << installed.printed;
        EXPECT_TRUE (installed.printed.contains (said)) << installed.printed;
    }

    for (const auto* path : { ".vst3/Ferrovex.vst3", ".lv2/Ferrovex.lv2", ".lv2/Ferrovex-presets.lv2" })
        EXPECT_TRUE (home.getChildFile (path).isDirectory()) << path;
    EXPECT_TRUE (home.getChildFile (".local/bin/Ferrovex").existsAsFile());
    EXPECT_EQ (home.getChildFile (presets).getNumberOfChildFiles (juce::File::findFiles, "*.fvxp"), factoryPresets + 1);
    EXPECT_EQ (home.getChildFile (vst3Presets).getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), factoryPresets);
    EXPECT_TRUE (workingFoldersIn (home).isEmpty()) << workingFoldersIn (home).joinIntoString ("\n");
    const auto installed = contentsOf (home);
    for (const auto& [path, content] : before)
        EXPECT_TRUE (installed.at (path) == content) << path << " was replaced";

    // A factory preset the user changed after the install is the user's from then on.
    const auto changed = write (presets + "Cascade.fvxp", "changed by the user");
    auto expected = before;
    expected[changed.getRelativePathFrom (home).toStdString()] = "changed by the user";

    const auto uninstalled = run ("uninstall.sh");
    ASSERT_EQ (uninstalled.exitCode, 0) << uninstalled.printed;
    EXPECT_EQ (differences (expected, contentsOf (home)), "");

    for (const auto* said : { "Cascade.fvxp: changed since it was installed", "kept your presets: 3 in",
                              "kept your VST3 presets: 1 in", "kept your preferences" })
        EXPECT_TRUE (uninstalled.printed.contains (said)) << said << " in\n" << uninstalled.printed;

    const auto again = run ("uninstall.sh");
    EXPECT_EQ (again.exitCode, 0);
    EXPECT_EQ (differences (expected, contentsOf (home)), "");
}

// Things a user (or another program) may have put where the install writes. The
// install either works around them or stops before it changes anything; either way
// nothing is written through a link, and after the uninstall the home holds exactly
// what it held before.
TEST_F (InstallScripts, WhatIsPlantedWhereTheInstallWritesIsNeverWrittenThroughOrLost)
{
    struct Case
    {
        const char* what;
        std::function<void()> plant;
        bool installStops;
        const char* saidByUninstall;
    };

    const Case cases[] = {
        { "the program is a link to a developer build",
          [&] { write ("dev/build/Ferrovex", "a developer build"); link (".local/bin/Ferrovex", "dev/build/Ferrovex"); },
          true, nullptr },
        { "the VST3 bundle is a link to a developer build",
          [&] { write ("dev/build/Ferrovex.vst3/Contents/x86_64-linux/Ferrovex.so", "a developer build");
                link (".vst3/Ferrovex.vst3", "dev/build/Ferrovex.vst3"); },
          true, nullptr },
        { "the record is a link to a document",
          [&] { write ("Documents/notes.txt", "the user's notes");
                link (".local/share/Quillon/Ferrovex/installed-files", "Documents/notes.txt"); },
          true, nullptr },
        { "a link where the record used to be written first",
          [&] { write ("Documents/notes.txt", "the user's notes");
                link (".local/share/Quillon/Ferrovex/installed-files.partial", "Documents/victim"); },
          false, nullptr },
        { "dangling link at a factory preset's name",
          [&] { link (presets + "Cascade.fvxp", "Documents/nowhere.fvxp"); },
          false, "kept your presets: 3 in" },
        { "pipe and folder named like factory presets",
          [&] { ::mkfifo (home.getChildFile (presets + "Cascade.fvxp").getFullPathName().toRawUTF8(), 0600);
                write (presets + "Ducking Echo.fvxp/inside.txt", "a folder of the user's"); },
          false, "kept your presets: 2 in" },
        { "the presets folder is a link to a synced folder",
          [&] { home.getChildFile ("Sync").createDirectory();
                ASSERT_TRUE (home.getChildFile (presets).moveFileTo (home.getChildFile ("Sync/Ferrovex presets")));
                link (presets.dropLastCharacters (1), "Sync/Ferrovex presets"); },
          false, "kept your presets: 2 in" },
        { "the VST3 folder is a link to another disk",
          [&] { home.getChildFile ("disk").createDirectory();
                ASSERT_TRUE (home.getChildFile (".vst3").moveFileTo (home.getChildFile ("disk/vst3")));
                link (".vst3", "disk/vst3"); },
          false, "kept your VST3 presets: 1 in" },
        { "record lines for files outside the installed places",
          [&] { const auto notes = write ("Documents/notes.txt", "the user's notes");
                write (".local/share/Quillon/Ferrovex/installed-files",
                       "file\t" + checksumOf (notes) + "\t" + notes.getFullPathName() + "\n"
                       "bundle\t" + home.getChildFile ("Documents").getFullPathName() + "\n"); },
          false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        home.deleteRecursively();
        home.createDirectory();
        writeUsersFiles();
        c.plant();
        auto before = contentsOf (home);

        const auto installed = run ("install-built.sh");
        if (c.installStops)
        {
            EXPECT_NE (installed.exitCode, 0) << installed.printed;
            EXPECT_TRUE (installed.printed.contains ("is a symbolic link")) << installed.printed;
            EXPECT_TRUE (installed.printed.contains ("nothing was installed")) << installed.printed;
            EXPECT_EQ (differences (before, contentsOf (home)), "");
            continue;
        }

        EXPECT_EQ (installed.exitCode, 0) << installed.printed;
        if (installed.exitCode != 0)
            continue;
        EXPECT_TRUE (home.getChildFile (".local/bin/Ferrovex").existsAsFile());
        // A record found in place is the install's to rewrite; everything else stays.
        before.erase (".local/share/Quillon/Ferrovex/installed-files");
        const auto afterInstall = contentsOf (home);
        for (const auto& [path, content] : before)
            EXPECT_TRUE (afterInstall.count (path) != 0 && afterInstall.at (path) == content) << path << " was replaced";

        const auto uninstalled = run ("uninstall.sh");
        EXPECT_EQ (uninstalled.exitCode, 0) << uninstalled.printed;
        EXPECT_EQ (differences (before, contentsOf (home)), "") << uninstalled.printed;
        if (c.saidByUninstall != nullptr)
        {
            EXPECT_TRUE (uninstalled.printed.contains (c.saidByUninstall)) << uninstalled.printed;
        }
    }
}

// An install cut short at some point, by a copy that fails or a signal once a given
// thing is in place: what it put in place is recorded, so the uninstall removes exactly
// that, and a later install does not take its own leftovers for the user's.
TEST_F (InstallScripts, AnInstallCutShortIsRemovedByTheUninstallAndCompletedByTheNextInstall)
{
    // Stands in for cp, mv and ln: runs the real command, then interrupts the script
    // that ran it once a given path is in place; or fails a copy of a given file part-way,
    // as a full disk does.
    const auto commands = juce::File::createTempFile ("ferrovex-commands");
    commands.createDirectory();
    const auto stand = commands.getChildFile ("interrupting-command");
    stand.replaceWithText (R"(#!/bin/bash
name=$(basename "$0")
PATH=${PATH#"$(dirname "$0"):"}
if [[ $name == cp && -n ${FAIL_COPY_OF-} ]]; then
  for argument; do
    if [[ $argument != -* && $(basename -- "$argument") == "$FAIL_COPY_OF" && -f $argument ]]; then
      destination=${*: -1}
      [[ -d $destination ]] && destination=$destination/$FAIL_COPY_OF
      head -c 100 -- "$argument" >"$destination"
      echo "cp: error writing '$destination': No space left on device" >&2
      exit 1
    fi
  done
fi
"$name" "$@"
status=$?
if [[ -n ${STOP_ONCE_THERE-} && ( -e $STOP_ONCE_THERE || -L $STOP_ONCE_THERE ) ]]; then
  kill -s "$STOP_SIGNAL" "$PPID"
fi
exit $status
)", false, false, "\n");
    stand.setExecutePermission (true);
    for (const auto* name : { "cp", "mv", "ln" })
        stand.createSymbolicLink (commands.getChildFile (name), false);
    const auto path = "PATH=" + commands.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {});

    struct Case
    {
        const char* what;
        juce::StringArray interruption;
        juce::String inPlaceWhenCut; // what the install had put in place when it was cut short
    };

    const Case cases[] = {
        { "a factory preset's copy fails as on a full disk", { "FAIL_COPY_OF=Cascade.fvxp" }, presets + "Burning Feedback.fvxp" },
        { "killed once the stand-alone program is in place", { "STOP_ONCE_THERE=.local/bin/Ferrovex", "STOP_SIGNAL=KILL" }, ".local/bin/Ferrovex" },
        { "killed once the LV2 bundle is in place", { "STOP_ONCE_THERE=.lv2/Ferrovex.lv2", "STOP_SIGNAL=KILL" }, ".lv2/Ferrovex.lv2" },
        { "terminal closed once a factory preset is in place", { "STOP_ONCE_THERE=" + presets + "Cascade.fvxp", "STOP_SIGNAL=HUP" }, presets + "Cascade.fvxp" },
        { "terminated once a VST3 preset is in place", { "STOP_ONCE_THERE=" + vst3Presets + "Cascade.vstpreset", "STOP_SIGNAL=TERM" }, vst3Presets + "Cascade.vstpreset" },
    };

    const auto factoryPresets = numberOfFactoryPresets();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const bool installAgainFirst : { false, true })
        {
            home.deleteRecursively();
            home.createDirectory();
            writeUsersFiles();
            const auto before = contentsOf (home);

            // Paths given relative to the home are made absolute for the command.
            auto environment = c.interruption;
            for (auto& setting : environment)
                if (setting.startsWith ("STOP_ONCE_THERE="))
                    setting = "STOP_ONCE_THERE=" + home.getChildFile (setting.fromFirstOccurrenceOf ("=", false, false)).getFullPathName();
            environment.add (path);

            const auto cutShort = run ("install-built.sh", environment);
            ASSERT_NE (cutShort.exitCode, 0) << "the interruption did not happen\n" << cutShort.printed;
            ASSERT_TRUE (home.getChildFile (c.inPlaceWhenCut).exists()) << "cut short too early\n" << cutShort.printed;

            if (installAgainFirst)
            {
                const auto completed = run ("install-built.sh");
                ASSERT_EQ (completed.exitCode, 0) << completed.printed;
                const auto saidOfPresets = completed.printed.fromFirstOccurrenceOf ("factory presets:", true, false)
                                               .upToFirstOccurrenceOf ("\n", false, false);
                EXPECT_TRUE (saidOfPresets.contains (", 1 of yours kept")) << completed.printed;
                EXPECT_TRUE (home.getChildFile (".local/bin/Ferrovex").existsAsFile());
                EXPECT_EQ (home.getChildFile (presets).getNumberOfChildFiles (juce::File::findFiles, "*.fvxp"), factoryPresets + 1);
                EXPECT_EQ (home.getChildFile (presets + "Cascade.fvxp").loadFileAsString(),
                           juce::File (FERROVEX_SOURCE_DIR).getChildFile ("presets/Cascade.fvxp").loadFileAsString());
            }

            const auto uninstalled = run ("uninstall.sh");
            EXPECT_EQ (uninstalled.exitCode, 0) << uninstalled.printed;
            EXPECT_EQ (differences (before, contentsOf (home)), "")
                << (installAgainFirst ? "after another install and " : "after ") << "the uninstall, which said:\n"
                << uninstalled.printed;
            EXPECT_TRUE (workingFoldersIn (home).isEmpty()) << workingFoldersIn (home).joinIntoString ("\n");
        }
    }

    commands.deleteRecursively();
}
// With Ferrovex installed for every user, as the Debian package installs it, a second
// copy for the user is installed only when asked for, and every script says what it sees.
TEST_F (InstallScripts, BesideTheSystemWideFerrovexNothingIsInstalledUnlessAsked)
{
    for (const auto* bundle : { "lib/vst3/Ferrovex.vst3", "lib/lv2/Ferrovex.lv2" })
        ASSERT_TRUE (systemPrefix.getChildFile (bundle).createDirectory());
    write (presets + "My Sound.fvxp", "the user's own preset");
    const auto before = contentsOf (home);
    const auto seen = "Ferrovex is installed for every user (" + systemPrefix.getChildFile ("lib/vst3/Ferrovex.vst3").getFullPathName()
                    + ", " + systemPrefix.getChildFile ("lib/lv2/Ferrovex.lv2").getFullPathName() + ")";

    // The whole install stops before it builds anything.
    for (const auto& [script, arguments] : { std::pair { "install.sh", juce::StringArray() },
                                             std::pair { "install-built.sh", juce::StringArray { FERROVEX_BUILD_DIR } } })
    {
        const auto refused = run (script, {}, arguments);
        EXPECT_EQ (refused.exitCode, 1) << refused.printed;
        EXPECT_TRUE (refused.printed.contains (seen)) << refused.printed;
        EXPECT_TRUE (refused.printed.contains ("Nothing was installed")) << refused.printed;
        EXPECT_TRUE (refused.printed.contains (juce::String (script) + " --alongside-package")) << refused.printed;
        EXPECT_EQ (differences (before, contentsOf (home)), "") << script;
    }

    const auto alongside = run ("install-built.sh", {}, { "--alongside-package", FERROVEX_BUILD_DIR });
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
