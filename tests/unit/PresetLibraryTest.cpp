/*
 * Checks the preset library a processor opens. Saving writes the current parameters as a preset
 * file with CR LF line ends, and loading reads a file back into the parameters and the preset
 * name. Files that are not presets are refused, and factory presets are copied into the user's
 * presets folder. The fixture opens the library with no factory folder, and its helpers move, read
 * and compare all the parameters. Save tests check that nothing is written through a link at the
 * target or the temporary name, that a folder, pipe or link there is left as it is, and that no
 * temporary file remains.
 */
#include "PresetTestFixture.h"

#include "presets/PresetLibrary.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <tuple>

using namespace qlon;

namespace
{
class PresetLibraryTest : public PresetTestFixture
{
protected:
    // No factory folder: the presets folder holds only what each test puts there.
    PresetLibrary library = processor.openPresetLibrary (juce::File());

    using SaveResult = PresetLibrary::SaveResult;
    // Whether savePreset may overwrite a preset already at the target. With keep it returns
    // targetExists and leaves the file alone.
    static constexpr auto keep = PresetLibrary::ExistingFile::keep;
    static constexpr auto replace = PresetLibrary::ExistingFile::replace;
};

// Records whether audio processing was suspended while a parameter changed.
class SuspensionProbe : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens to one parameter for the probe's lifetime and records the processor's isSuspended at
    // each value change.
    SuspensionProbe (juce::AudioProcessor& processorToWatch, juce::AudioProcessorParameter& parameterToWatch)
        : watched (processorToWatch), parameter (parameterToWatch)
    {
        parameter.addListener (this);
    }

    // The destructor calls into the parameter, so the probe must go before the parameter it
    // watches.
    ~SuspensionProbe() override { parameter.removeListener (this); }

    std::vector<bool> suspendedAtEachChange;

private:
    void parameterValueChanged (int, float) override { suspendedAtEachChange.push_back (watched.isSuspended()); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& watched;
    juce::AudioProcessorParameter& parameter;
};

// Used so the lines compared below carry no CR.
juce::String lineFeedsOnly (const juce::String& text) { return text.replace ("\r\n", "\n"); }
} // namespace

TEST_F (PresetLibraryTest, savedFileHasThePresetFormatAndLoadsBackEveryValue)
{
    // An existing file at the target, so the save runs with replace and overwrites it.
    writeFile ("Round Trip.fvxp", "an older file of that name, to be replaced");
    moveEveryParameter();
    const auto saved = allValues();

    ASSERT_EQ (library.savePreset (folder.getChildFile ("Round Trip"), replace), SaveResult::saved);

    const auto text = folder.getChildFile ("Round Trip.fvxp").loadFileAsString();
    // Once each CR LF pair is removed, no lone CR or LF may remain.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "every line ends in CR LF";
    EXPECT_TRUE (text.endsWith ("</Ferrovex_State>\r\n"));

    juce::StringArray lines;
    lines.addLines (lineFeedsOnly (text).trimEnd());
    // The declaration, a blank line, the root tag, one PARAM line per parameter, and the closing
    // tag.
    ASSERT_EQ (lines.size(), 3 + numParameters + 1) << text;
    EXPECT_EQ (lines[0], R"(<?xml version="1.0" encoding="UTF-8"?>)");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "<Ferrovex_State>");
    for (int index = 0; index < numParameters; ++index)
        EXPECT_TRUE (lines[3 + index].matchesWildcard (R"(  <PARAM id="*" value="*"/>)", false)) << lines[3 + index];
    EXPECT_EQ (lines[3 + numParameters], "</Ferrovex_State>");

    // Moving the parameters again and setting the name to Init means only the load can bring back
    // the saved values and the name.
    moveEveryParameter();
    processor.currentPresetName = "Init";
    ASSERT_TRUE (library.loadPreset (folder.getChildFile ("Round Trip.fvxp")));
    EXPECT_EQ (allValues(), saved);
    // The preset's name is the file name without its extension.
    EXPECT_EQ (processor.currentPresetName, "Round Trip");
}

TEST_F (PresetLibraryTest, fileWithSomeParametersChangesOnlyThoseAndNamesThePreset)
{
    moveEveryParameter();
    auto expected = allValues();
    // Any well-formed document is read, whatever its line ends and attribute order.
    const auto file = writeFile ("Partial.fvxp", "<ferrovex_state>\n\t<PARAM value=\"500\" id=\"delay1_time\" />\n"
                                                 "<PARAM id='mix_mode' value='3'></PARAM></ferrovex_state>");

    EXPECT_TRUE (library.loadPreset (file));

    // Only the two parameters in the file change. The lower-case root tag and the element with a
    // separate closing tag are both read.
    expected[delay1_time] = 500.0f;
    expected[mix_mode] = 3.0f;
    EXPECT_EQ (allValues(), expected);
    EXPECT_EQ (processor.currentPresetName, "Partial");
}

TEST_F (PresetLibraryTest, filesThatAreNotPresetsChangeNothing)
{
    // A valid preset, cut or altered below to make several of the failing cases.
    const juce::String validPreset = R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)";
    // Built as a std::string so that \xa9 is written as a single byte, which is not valid UTF-8.
    const std::string latin1 = "<Ferrovex_State><!-- \xa9 --><PARAM id=\"delay1_time\" value=\"500\"/></Ferrovex_State>";
    juce::MemoryBlock junk (4096);
    // A fixed seed makes the junk bytes the same on every run.
    juce::Random (42).fillBitsRandomly (junk.getData(), junk.getSize());

    folder.getChildFile ("Folder.fvxp").createDirectory();
    ::mkfifo (folder.getChildFile ("Pipe.fvxp").getFullPathName().toRawUTF8(), 0600);

    struct Case
    {
        const char* what;
        juce::File file;
    };

    const Case cases[] = {
        { "missing file", folder.getChildFile ("Missing.fvxp") },
        { "empty path", juce::File() },
        { "folder named like a preset", folder.getChildFile ("Folder.fvxp") },
        { "named pipe, which would block a reader", folder.getChildFile ("Pipe.fvxp") },
        { "empty file", writeFile ("Empty.fvxp", "") },
        { "truncated", writeFile ("Truncated.fvxp", validPreset.dropLastCharacters (20)) },
        { "another root", writeFile ("Other.fvxp", validPreset.replace ("Ferrovex_State", "OtherPlugin")) },
        { "text, not XML", writeFile ("Text.fvxp", "delay1_time = 500") },
        { "random bytes", writeBytes ("Junk.fvxp", junk.getData(), junk.getSize()) },
        { "invalid UTF-8", writeBytes ("Latin1.fvxp", latin1.data(), latin1.size()) },
        { "nested far too deep", writeFile ("Deep.fvxp", "<Ferrovex_State>" + juce::String::repeatedString ("<a>", 100000)
                                                              + juce::String::repeatedString ("</a>", 100000)
                                                              + "</Ferrovex_State>") },
        { "too big to be a preset", writeFile ("Huge.fvxp", validPreset.replace ("<PARAM", juce::String::repeatedString (" ", 2 << 20) + "<PARAM")) },
    };

    moveEveryParameter();
    // Each case must leave these values unchanged and the name at Init.
    const auto expected = allValues();

    for (const auto& c : cases)
    {
        EXPECT_FALSE (library.loadPreset (c.file)) << c.what;
        EXPECT_EQ (allValues(), expected) << c.what;
        EXPECT_EQ (processor.currentPresetName, "Init") << c.what;
    }
}

TEST_F (PresetLibraryTest, thousandsOfUnknownElementsStillLoadTheKnownOnes)
{
    juce::String text = "<Ferrovex_State>";
    for (int i = 0; i < 5000; ++i)
        text << "<PARAM id=\"unknown_" << i << "\" value=\"" << i << "\"/>";
    // The known element comes after 5000 unknown ones. A PARAM with no value attribute leaves
    // delay2_time at the 321 set below.
    text << "<PARAM id=\"delay1_time\" value=\"777\"/><PARAM id=\"delay2_time\"/></Ferrovex_State>";
    set (delay2_time, 321.0f);

    EXPECT_TRUE (library.loadPreset (writeFile ("Crowded.fvxp", text)));

    EXPECT_FLOAT_EQ (value (delay1_time), 777.0f);
    EXPECT_FLOAT_EQ (value (delay2_time), 321.0f);
}

TEST_F (PresetLibraryTest, loadingSuspendsProcessingWhileTheStateIsReplaced)
{
    SuspensionProbe probe (processor, *processor.parameters.getParameter ("delay1_time"));

    ASSERT_TRUE (library.loadPreset (writePreset ("Slow", 900.0f)));

    // Exactly one change to the watched parameter, made while suspended, and processing resumes
    // once loading ends.
    EXPECT_EQ (probe.suspendedAtEachChange, std::vector<bool> { true });
    EXPECT_FALSE (processor.isSuspended());
}

TEST_F (PresetLibraryTest, failedSaveKeepsTheOldFileAndTheName)
{
    const auto kept = writePreset ("Keep", 250.0f);
    const auto keptText = kept.loadFileAsString();
    // Loading names the preset Keep; the failed saves below must not rename it.
    ASSERT_TRUE (library.loadPreset (kept));

    const auto blocked = folder.getChildFile ("Blocked.fvxp");
    // A folder named Blocked.fvxp with a file inside, so that saving as Blocked targets a folder.
    blocked.getChildFile ("inside.txt").create();

    // Even root cannot write below a regular file; a folder is never replaced by a file.
    EXPECT_EQ (library.savePreset (kept.getChildFile ("Below a file"), replace), SaveResult::failed);
    EXPECT_EQ (library.savePreset (folder.getChildFile ("Blocked"), replace), SaveResult::targetNotAFile);

    // A disk that fills up half-way through the write: past the file size limit, writes
    // fail as they do on a full disk.
    {
        // Ignoring SIGXFSZ makes a write past the file size limit fail with an error instead of
        // ending the test process.
        const auto oldSignal = std::signal (SIGXFSZ, SIG_IGN);
        rlimit oldLimit {};
        ::getrlimit (RLIMIT_FSIZE, &oldLimit);
        // A 1000-byte file size limit, smaller than a full preset, so the write runs out of room
        // part way.
        const rlimit smallLimit { 1000, oldLimit.rlim_max };
        ::setrlimit (RLIMIT_FSIZE, &smallLimit);

        EXPECT_EQ (library.savePreset (kept, replace), SaveResult::failed);

        ::setrlimit (RLIMIT_FSIZE, &oldLimit);
        // The old limit and signal handler are restored before the checks below.
        std::signal (SIGXFSZ, oldSignal);
    }

    EXPECT_EQ (processor.currentPresetName, "Keep");
    EXPECT_EQ (kept.loadFileAsString(), keptText);
    EXPECT_TRUE (blocked.getChildFile ("inside.txt").existsAsFile());
    // Keep.fvxp and the Blocked.fvxp folder are the only entries the folder may hold.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";
}

namespace
{
// What is at a path, without following a link: enough to tell whether a save touched it.
juce::String whatIsAt (const juce::File& path)
{
    struct stat info {};
    // lstat does not follow a link, so a link is reported as a link and a dangling one is not
    // reported as nothing.
    if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return "nothing";
    if (S_ISLNK (info.st_mode))
        return "link to " + path.getLinkedTarget().getFullPathName();
    if (S_ISDIR (info.st_mode))
        return "folder";
    if (S_ISFIFO (info.st_mode))
        return "pipe";
    // A short start is enough to tell contents apart, and keeps failures readable.
    return "file of " + juce::String ((juce::int64) info.st_size) + " bytes: " + path.loadFileAsString().substring (0, 40);
}
} // namespace

TEST_F (PresetLibraryTest, theTypedNameIsThePresetsNameAndTheExtensionIsAppended)
{
    for (const auto* other : { "Lead 1.fvxp", "Lead.fvxp", "v2.fvxp" })
        writeFile (other, "another preset");

    // Each tuple is the typed name, the file written and the preset name. A dot in the name is
    // kept and .fvxp is appended, unless the name already ends in .fvxp.
    const std::tuple<juce::String, juce::String, juce::String> cases[] = {
        { "Lead 1.5", "Lead 1.5.fvxp", "Lead 1.5" },
        { "Lead.txt", "Lead.txt.fvxp", "Lead.txt" },
        { "v2.0 Bright", "v2.0 Bright.fvxp", "v2.0 Bright" },
        { "Pad.fvxp", "Pad.fvxp", "Pad" },
    };

    for (const auto& [typed, written, name] : cases)
    {
        // Each target is new, so keep succeeds. The existing Lead 1, Lead and v2 files are what a
        // dropped extension would overwrite.
        EXPECT_EQ (library.savePreset (folder.getChildFile (typed), keep), SaveResult::saved) << typed;
        EXPECT_TRUE (folder.getChildFile (written).existsAsFile()) << typed;
        EXPECT_EQ (processor.currentPresetName, name) << typed;
    }

    for (const auto* other : { "Lead 1.fvxp", "Lead.fvxp", "v2.fvxp" })
        EXPECT_TRUE (folder.getChildFile (other).loadFileAsString() == "another preset") << other << " was replaced";
    // Names are listed in the order sortNatural gives, as a later test compares.
    EXPECT_EQ (library.findPresetNames(), juce::StringArray ({ "Lead", "Lead 1", "Lead 1.5", "Lead.txt", "Pad", "v2", "v2.0 Bright" }));
}

TEST_F (PresetLibraryTest, anExistingPresetIsReplacedOnlyWhenAskedToAndKeepsItsPermissions)
{
    const auto existing = writePreset ("Pad", 100.0f);
    ::chmod (existing.getFullPathName().toRawUTF8(), 0600);
    const auto before = whatIsAt (existing);
    set (delay1_time, 700.0f);

    // With keep, neither the bare name nor the name with its extension overwrites the file, and
    // the preset name stays Init.
    EXPECT_EQ (library.savePreset (folder.getChildFile ("Pad"), keep), SaveResult::targetExists);
    EXPECT_EQ (library.savePreset (folder.getChildFile ("Pad.fvxp"), keep), SaveResult::targetExists);
    EXPECT_EQ (whatIsAt (existing), before);
    EXPECT_EQ (processor.currentPresetName, "Init");

    // With replace, the file is overwritten with the new delay1_time of 700.
    EXPECT_EQ (library.savePreset (folder.getChildFile ("Pad"), replace), SaveResult::saved);
    ASSERT_TRUE (library.loadPreset (existing));
    EXPECT_FLOAT_EQ (value (delay1_time), 700.0f);
    EXPECT_EQ (processor.currentPresetName, "Pad");

    struct stat info {};
    ASSERT_EQ (::stat (existing.getFullPathName().toRawUTF8(), &info), 0);
    // The replaced file keeps the 0600 mode set before the save.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file is left";
}

TEST_F (PresetLibraryTest, aSaveLeavesWhatIsNotARegularFileAsItIs)
{
    const auto elsewhere = juce::File::createTempFile ("ferrovex-elsewhere");
    elsewhere.createDirectory();
    elsewhere.getChildFile ("Shared.fvxp").replaceWithText ("a preset kept elsewhere");

    // Linked.fvxp points to an existing file elsewhere, and Dangling.fvxp points to a file that
    // does not exist.
    elsewhere.getChildFile ("Shared.fvxp").createSymbolicLink (folder.getChildFile ("Linked.fvxp"), false);
    elsewhere.getChildFile ("Missing.fvxp").createSymbolicLink (folder.getChildFile ("Dangling.fvxp"), false);
    folder.getChildFile ("Folder.fvxp").createDirectory();
    ::mkfifo (folder.getChildFile ("Pipe.fvxp").getFullPathName().toRawUTF8(), 0600);
    ASSERT_TRUE (library.loadPreset (writePreset ("Before", 250.0f)));

    for (const auto* name : { "Linked", "Dangling", "Folder", "Pipe" })
    {
        const auto target = folder.getChildFile (name + juce::String (".fvxp"));
        const auto before = whatIsAt (target);

        // replace is asked for, yet a link, a dangling link, a folder or a pipe at the target
        // gives targetNotAFile and stays as it was.
        EXPECT_EQ (library.savePreset (folder.getChildFile (name), replace), SaveResult::targetNotAFile) << name;

        EXPECT_EQ (whatIsAt (target), before) << name;
        EXPECT_EQ (processor.currentPresetName, "Before") << name;
    }

    EXPECT_EQ (elsewhere.getChildFile ("Shared.fvxp").loadFileAsString(), "a preset kept elsewhere");
    EXPECT_FALSE (elsewhere.getChildFile ("Missing.fvxp").exists()) << "nothing is written through a link";
    // Linked, Dangling, Folder, Pipe and Before: five entries.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 5);
    // Temporary names start with a dot, so no dot-file may remain.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0) << "no temporary file is left";
    elsewhere.deleteRecursively();
}

TEST_F (PresetLibraryTest, whatIsPlantedAtTheTemporaryNameIsNeitherWrittenThroughNorReplaced)
{
    const auto elsewhere = juce::File::createTempFile ("ferrovex-elsewhere");
    elsewhere.createDirectory();
    const auto victim = elsewhere.getChildFile ("victim");
    // The name a save of Lead uses for its temporary file.
    const auto planted = folder.getChildFile (".Lead.partial");

    // Four plants at the temporary name: a dangling link, a link to an existing file, a regular
    // file, and a folder.
    const std::function<void()> plants[] = {
        [&] { victim.createSymbolicLink (planted, false); },
        [&] { victim.replaceWithText ("the user's"); victim.createSymbolicLink (planted, false); },
        [&] { planted.replaceWithText ("someone's file"); },
        [&] { planted.createDirectory(); },
    };

    moveEveryParameter();
    const auto saved = allValues();

    for (const auto& plant : plants)
    {
        plant();
        const auto plantedBefore = whatIsAt (planted);
        const auto victimBefore = whatIsAt (victim);

        // The save must still succeed; keep is enough because each round deletes Lead.fvxp at its
        // end.
        EXPECT_EQ (library.savePreset (folder.getChildFile ("Lead"), keep), SaveResult::saved) << plantedBefore;

        EXPECT_EQ (whatIsAt (planted), plantedBefore);
        EXPECT_EQ (whatIsAt (victim), victimBefore);
        EXPECT_TRUE (whatIsAt (folder.getChildFile ("Lead.fvxp")).contains ("bytes: <?xml")) << plantedBefore;
        // Lead.fvxp and the planted entry only.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";

        ASSERT_TRUE (library.loadPreset (folder.getChildFile ("Lead.fvxp")));
        EXPECT_EQ (allValues(), saved);

        ::unlink (planted.getFullPathName().toRawUTF8());
        ::rmdir (planted.getFullPathName().toRawUTF8());
        // Each round cleans up fully, so the next plant starts from an empty name.
        victim.deleteFile();
        folder.getChildFile ("Lead.fvxp").deleteFile();
    }

    elsewhere.deleteRecursively();
}

TEST_F (PresetLibraryTest, resetSetsEveryParameterToItsDefaultAndKeepsTheName)
{
    ASSERT_TRUE (library.loadPreset (writePreset ("Before Reset", 640.0f)));
    moveEveryParameter();

    // Reset changes values only; the name of the last loaded preset remains.
    library.resetToDefaults();

    EXPECT_EQ (allValues(), defaultValues());
    EXPECT_EQ (processor.currentPresetName, "Before Reset");
}

namespace
{
juce::Array<juce::File> factoryPresets()
{
    // Only .fvxp files at the top level of the folder that FERROVEX_FACTORY_PRESETS names.
    return juce::File (FERROVEX_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.fvxp");
}
} // namespace

TEST_F (PresetLibraryTest, factoryPresetsHoldEveryParameterInTheSavedFormat)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 12);

    for (const auto& preset : presets)
    {
        const auto xml = juce::parseXML (preset);
        ASSERT_NE (xml, nullptr) << preset.getFileName();
        // One child element per parameter, so each factory preset sets all of them.
        EXPECT_EQ (xml->getNumChildElements(), numParameters) << preset.getFileName();

        // Loading and saving again gives the same bytes only when every value is one
        // the plug-in can hold and the file is written exactly as the plug-in writes.
        ASSERT_TRUE (library.loadPreset (preset)) << preset.getFileName();
        const auto resaved = folder.getChildFile (preset.getFileName());
        // The fixture folder has no file of this name yet, so keep is enough.
        ASSERT_EQ (library.savePreset (resaved, keep), SaveResult::saved);
        EXPECT_EQ (resaved.loadFileAsString(), preset.loadFileAsString()) << preset.getFileName();
    }
}

TEST_F (PresetLibraryTest, openingTheLibraryCopiesMissingFactoryPresetsAndNothingElse)
{
    const auto factory = folder.getChildFile ("factory");
    const auto user = folder.getChildFile ("user");
    factory.createDirectory();
    user.createDirectory();

    const juce::String factoryPreset = R"(<Ferrovex_State><PARAM id="delay1_time" value="500"/></Ferrovex_State>)";
    // Notes.txt has preset content but the wrong extension.
    for (const auto* name : { "Kept.fvxp", "Missing.fvxp", "Linked.fvxp", "Notes.txt" })
        factory.getChildFile (name).replaceWithText (factoryPreset);
    factory.getChildFile ("Folder.fvxp").createDirectory();
    ::mkfifo (factory.getChildFile ("Pipe.fvxp").getFullPathName().toRawUTF8(), 0600);
    // 2 MiB of spaces ahead of a valid preset make this file oversized.
    factory.getChildFile ("Huge.fvxp").replaceWithText (juce::String::repeatedString (" ", 2 << 20) + factoryPreset);

    user.getChildFile ("Kept.fvxp").replaceWithText ("the user's own version");
    // In the user folder, Linked.fvxp is a dangling link to Nowhere.
    user.getChildFile ("Nowhere").createSymbolicLink (user.getChildFile ("Linked.fvxp"), false);

    // Set before opening, because the library copies into this folder as it opens.
    processor.presetsFolder = user;
    const auto opened = processor.openPresetLibrary (factory);

    EXPECT_EQ (user.getChildFile ("Kept.fvxp").loadFileAsString(), "the user's own version");
    EXPECT_EQ (user.getChildFile ("Missing.fvxp").loadFileAsString(), factoryPreset);
    EXPECT_TRUE (user.getChildFile ("Linked.fvxp").isSymbolicLink()) << "a dangling link is the user's too";
    EXPECT_FALSE (user.getChildFile ("Nowhere").exists()) << "nothing is written through a link";
    EXPECT_EQ (opened.findPresetNames(), juce::StringArray ({ "Kept", "Linked", "Missing" }))
        << "no folder, pipe, oversized file or other extension is copied";

    // Opening again changes nothing, and a removed factory preset comes back.
    user.getChildFile ("Missing.fvxp").deleteFile();
    const auto reopened = processor.openPresetLibrary (factory);
    EXPECT_EQ (user.getChildFile ("Missing.fvxp").loadFileAsString(), factoryPreset);
    // Kept, Linked and Missing: opening again adds nothing else.
    EXPECT_EQ (user.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}

// The plug-in as the Debian package installs it: a processor made as a host makes it
// names the package's factory presets, and its preset library copies every one of them.
// Where no package is installed there is nothing to find; the packaging test installs
// it for this (tests/packaging/with-package-installed.sh).
TEST_F (PresetLibraryTest, aProcessorFindsTheInstalledPackagesFactoryPresets)
{
    // A default processor gives the folder where it looks for installed factory presets.
    const auto installed = FerrovexAudioProcessor().factoryPresetsFolder;
    if (! installed.isDirectory())
        GTEST_SKIP() << "the package is not installed: " << installed.getFullPathName() << " is missing";

    const auto opened = processor.openPresetLibrary (installed);

    juce::StringArray packaged;
    for (const auto& preset : factoryPresets())
        packaged.add (preset.getFileNameWithoutExtension());
    packaged.sortNatural();
    // The library must list exactly the presets in the factory folder that factoryPresets reads.
    EXPECT_EQ (opened.findPresetNames(), packaged);
}

TEST_F (PresetLibraryTest, factoryPresetsAreNeverWrittenBelowUsr)
{
    const auto factory = folder.getChildFile ("factory");
    factory.createDirectory();
    // A random name, so no file of that name can already be in /usr/share.
    const auto name = "ferrovex-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".fvxp";
    factory.getChildFile (name).replaceWithText ("<Ferrovex_State/>");

    // /usr/share as the user's presets folder; opening the library must copy nothing into it.
    processor.presetsFolder = juce::File ("/usr/share");
    const auto opened = processor.openPresetLibrary (factory);

    const auto wouldBeCopy = juce::File ("/usr/share").getChildFile (name);
    EXPECT_FALSE (wouldBeCopy.exists());
    // Removes the copy if one was written after all.
    wouldBeCopy.deleteFile();
}
