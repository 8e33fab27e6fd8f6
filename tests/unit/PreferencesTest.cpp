/*
 * Checks where the processor keeps the editor size and how that file is written and read back.
 * Each test deletes the preferences file before and after it runs, so each processor starts from a
 * missing file. The tests cover the default size, a saved size written as XML and read by a new
 * processor, a pending change that reaches disk when the processor is destroyed, and a garbage
 * file that reads as empty.
 */
#include <gtest/gtest.h>

#include "FerrovexAudioProcessor.h"

using namespace qlon;

namespace
{
// Uses the processor's own options, so the tests act on the file the processor itself uses.
juce::File preferencesFile() { return FerrovexAudioProcessor::preferencesOptions().getDefaultFile(); }

class PreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { preferencesFile().deleteFile(); }
    void TearDown() override { preferencesFile().deleteFile(); }
};
} // namespace

TEST_F (PreferencesTest, fileIsTheUsersOwnFerrovexPrefs)
{
    const auto file = preferencesFile();
    EXPECT_EQ (file.getFileName(), "Ferrovex.prefs");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Quillon");
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST_F (PreferencesTest, missingFileGivesTheDefaultSize)
{
    FerrovexAudioProcessor processor;
    ASSERT_NE (processor.preferences, nullptr);
    // 800 and 400 are the fallbacks passed here; they come back because the key is absent.
    EXPECT_EQ (processor.preferences->getIntValue (processor.editorWidthKey, 800), 800);
    EXPECT_EQ (processor.preferences->getIntValue (processor.editorHeightKey, 400), 400);
}

TEST_F (PreferencesTest, savedSizeIsWrittenAsXmlAndReadByTheNextProcessor)
{
    {
        FerrovexAudioProcessor processor;
        processor.preferences->setValue (processor.editorWidthKey, 1200);
        processor.preferences->setValue (processor.editorHeightKey, 600);
        processor.preferences->saveIfNeeded();
    }

    const auto xml = juce::parseXML (preferencesFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    auto* width = xml->getChildByAttribute ("name", "width");
    ASSERT_NE (width, nullptr);
    EXPECT_EQ (width->getStringAttribute ("val"), "1200");

    FerrovexAudioProcessor next;
    EXPECT_EQ (next.preferences->getIntValue (next.editorWidthKey, 800), 1200);
    EXPECT_EQ (next.preferences->getIntValue (next.editorHeightKey, 400), 600);
}

TEST_F (PreferencesTest, pendingChangesReachTheDiskWhenTheProcessorGoes)
{
    {
        FerrovexAudioProcessor processor;
        // No saveIfNeeded is called here, so the value can only reach disk as the processor is
        // destroyed.
        processor.preferences->setValue (processor.editorWidthKey, 1000);
    }

    FerrovexAudioProcessor next;
    EXPECT_EQ (next.preferences->getIntValue (next.editorWidthKey, 800), 1000);
}

TEST_F (PreferencesTest, garbageFileReadsAsEmpty)
{
    preferencesFile().getParentDirectory().createDirectory();
    // The folder is created first so the file can be written into it.
    preferencesFile().replaceWithText ("\x01\x02 not a <PROPERTIES file");

    FerrovexAudioProcessor processor;
    EXPECT_EQ (processor.preferences->getIntValue (processor.editorWidthKey, 800), 800);
    EXPECT_EQ (processor.preferences->getAllProperties().size(), 0);
}
