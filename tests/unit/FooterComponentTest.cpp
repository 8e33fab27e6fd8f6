/*
 * Tests the preset bar by building it on the fixture's processor and checking what it shows, lists
 * and loads. Presets are written into the fixture folder before `makeFooter` builds the bar,
 * because the bar reads that folder when it is built and again only after a save.
 * `processor.currentPresetName` and the parameter values are shared between the bar and the
 * checks: tests set the name directly to pose a current preset and read `delay1_time` to see which
 * file was loaded. The preset menu puts the save item first and then one item per listed preset,
 * and the config menu holds three commands and a greyed version line.
 */
#include "GuiTestSupport.h"
#include "PresetTestFixture.h"

#include "gui/QuillonLook.h"
#include "gui/FooterComponent.h"

using namespace qlon;
using namespace qlon::gui;

namespace
{
// One popup menu item reduced to the fields the tests compare.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
    bool ticked;
};

// Keeps items in menu order and drops separators, so index 0 is the first real entry, which is the
// save item in the preset menu.
std::vector<MenuEntry> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

// Ids of the ticked items in menu order, empty when nothing is ticked.
std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;
    for (const auto& item : itemsOf (menu))
        if (item.ticked)
            ids.push_back (item.id);
    return ids;
}

// The delay time of line 1 that a preset file sets, or -1 for none.
float delay1TimeIn (const juce::File& preset)
{
    // Gives -1 alike for a missing or unparsable file and for XML with no child whose `id` is
    // `delay1_time`.
    if (const auto xml = juce::parseXML (preset))
        if (const auto* param = xml->getChildByAttribute ("id", "delay1_time"))
            return (float) param->getDoubleAttribute ("value");
    return -1.0f;
}

class FooterComponentTest : public PresetTestFixture
{
protected:
    // The size is set because the layout and drawing tests measure child bounds.
    std::unique_ptr<FooterComponent> makeFooter()
    {
        auto footer = std::make_unique<FooterComponent> (processor);
        footer->setSize (800, 80);
        return footer;
    }

    // Each preset sets its own delay time (100, 200, 300), so the loaded value tells which file
    // was read.
    void writeThreePresets()
    {
        writePreset ("A", 100.0f);
        writePreset ("B", 200.0f);
        writePreset ("C", 300.0f);
    }
};
} // namespace

TEST_F (FooterComponentTest, nextAndPreviousStepThroughTheListAndWrapRound)
{
    writeThreePresets();
    const auto footer = makeFooter();

    struct Case
    {
        const char* current;
        bool next;
        const char* expected;
        float expectedDelayTime;
    };

    // "Init" is not in the list, so both directions go to the first entry, A. C next wraps to A
    // and A previous wraps to C. "a" differs from "A" by case, so it also counts as unlisted and
    // next lands on A.
    const Case cases[] = {
        { "Init", true, "A", 100.0f },    { "Init", false, "A", 100.0f }, { "C", true, "A", 100.0f },
        { "A", false, "C", 300.0f },      { "A", true, "B", 200.0f },     { "C", false, "B", 200.0f },
        { "a", true, "A", 100.0f },  // names match with case
    };

    for (const auto& c : cases)
    {
        // Only the name is set; no file is loaded, so only the step from that name is tested.
        processor.currentPresetName = c.current;

        if (c.next)
            footer->loadNextPreset();
        else
            footer->loadPreviousPreset();

        EXPECT_EQ (processor.currentPresetName, c.expected) << c.current << (c.next ? " next" : " previous");
        EXPECT_EQ (footer->getShownPresetName(), c.expected);
        // Proves the file was really loaded and the bar was not merely renamed.
        EXPECT_FLOAT_EQ (value (delay1_time), c.expectedDelayTime);
    }
}

TEST_F (FooterComponentTest, nextAndPreviousInAnEmptyFolderChangeNothing)
{
    const auto footer = makeFooter();
    // Moved values would reveal any hidden reset or load that next or previous might do.
    moveEveryParameter();
    const auto expected = allValues();

    footer->loadNextPreset();
    footer->loadPreviousPreset();

    EXPECT_EQ (allValues(), expected);
    EXPECT_EQ (processor.currentPresetName, "Init");
    EXPECT_EQ (footer->getShownPresetName(), "Init");
}

TEST_F (FooterComponentTest, listHoldsOnlyPresetFilesInNaturalOrder)
{
    // Only files ending in .fvxp count, and the name is listed without that extension. Natural
    // order compares numbers by value and ignores case, so "bass 2" falls between "Bass 1" and
    // "Bass 10". A directory named "Folder.fvxp" and a file inside "Sub" must not be listed.
    for (const auto* name : { "Bass 10.fvxp", "bass 2.fvxp", "Bass 1.fvxp", ".Hidden.fvxp", "Notes.txt", "Lead.fvxp.bak" })
        writeFile (name, "<Ferrovex_State/>");
    folder.getChildFile ("Folder.fvxp").createDirectory();
    folder.getChildFile ("Sub").getChildFile ("Nested.fvxp").create();

    const auto footer = makeFooter();

    EXPECT_EQ (footer->getPresetNames(), juce::StringArray ({ ".Hidden", "Bass 1", "bass 2", "Bass 10" }));
}

// The bar lists the factory presets of the folder its processor names, copied beside
// the user's own: the plug-in in a host finds the installed package's this way.
TEST_F (FooterComponentTest, listsTheFactoryPresetsOfTheProcessorsFactoryFolder)
{
    const juce::TemporaryFile factory;
    ASSERT_TRUE (factory.getFile().createDirectory());
    factory.getFile().getChildFile ("Factory.fvxp").replaceWithText ("<Ferrovex_State/>");
    writePreset ("Mine", 100.0f);
    // Set before the bar is built, since the folders are read when it is constructed.
    processor.factoryPresetsFolder = factory.getFile();

    const auto footer = makeFooter();

    EXPECT_EQ (footer->getPresetNames(), juce::StringArray ({ "Factory", "Mine" }));
    // The factory preset is listed because a copy of it now sits in the user folder.
    EXPECT_TRUE (folder.getChildFile ("Factory.fvxp").existsAsFile());
}

TEST_F (FooterComponentTest, aNewBarShowsInitUntilAPresetIsLoaded)
{
    writeThreePresets();
    const auto footer = makeFooter();

    EXPECT_EQ (footer->getShownPresetName(), "Init");
    // No listed preset is named "Init", so nothing is ticked.
    EXPECT_TRUE (tickedIds (footer->createPresetMenu()).empty());
}

TEST_F (FooterComponentTest, presetMenuListsThePresetsInOrderAndTicksTheCurrentOne)
{
    writeThreePresets();
    const auto footer = makeFooter();

    const auto items = itemsOf (footer->createPresetMenu());
    // Four items: save plus the three presets.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].id, FooterComponent::saveItemId);
    EXPECT_TRUE (items[0].enabled);
    for (int index = 0; index < 3; ++index)
    {
        // The preset at list index i has menu id i + 2, so A, B and C are 2, 3 and 4.
        EXPECT_EQ (items[(size_t) index + 1].id, index + 2);
        EXPECT_EQ (items[(size_t) index + 1].text, footer->getPresetNames()[index]);
        EXPECT_TRUE (items[(size_t) index + 1].enabled);
    }

    processor.currentPresetName = "B";
    EXPECT_EQ (tickedIds (footer->createPresetMenu()), std::vector<int> { 3 });

    processor.currentPresetName = "b";
    // Ticking compares names with case, so "b" ticks nothing.
    EXPECT_TRUE (tickedIds (footer->createPresetMenu()).empty());
}

TEST_F (FooterComponentTest, choosingAPresetInTheMenuLoadsIt)
{
    writeThreePresets();
    writePreset ("Lead 1.5", 150.0f);
    const auto footer = makeFooter();
    ASSERT_EQ (footer->getPresetNames(), juce::StringArray ({ "A", "B", "C", "Lead 1.5" }));

    // Id 5 is index 3, which is "Lead 1.5" because it sorts after C.
    footer->presetMenuChosen (5);
    EXPECT_EQ (footer->getShownPresetName(), "Lead 1.5");
    EXPECT_FLOAT_EQ (value (delay1_time), 150.0f);

    // 0, one past the last preset id (6) and -1 must all leave the current preset as it is.
    for (const int ignored : { 0, 6, -1 })
    {
        footer->presetMenuChosen (ignored);
        EXPECT_EQ (processor.currentPresetName, "Lead 1.5") << ignored;
    }
}

TEST_F (FooterComponentTest, aSavedPresetKeepsTheTypedNameAndIsListedAndTicked)
{
    writePreset ("Alpha", 100.0f);
    writePreset ("Lead 1", 200.0f);
    writePreset ("Zeta", 300.0f);
    const auto footer = makeFooter();

    // The ".5" is not taken for an extension: ".fvxp" is appended and "Lead 1" is not overwritten.
    footer->savePreset (folder.getChildFile ("Lead 1.5"));

    EXPECT_TRUE (folder.getChildFile ("Lead 1.5.fvxp").existsAsFile());
    EXPECT_FLOAT_EQ (delay1TimeIn (folder.getChildFile ("Lead 1.fvxp")), 200.0f);
    EXPECT_EQ (processor.currentPresetName, "Lead 1.5");
    EXPECT_EQ (footer->getShownPresetName(), "Lead 1.5");
    EXPECT_EQ (footer->getPresetNames(), juce::StringArray ({ "Alpha", "Lead 1", "Lead 1.5", "Zeta" }));
    // "Lead 1.5" is third in the list, so its id is 4.
    EXPECT_EQ (tickedIds (footer->createPresetMenu()), std::vector<int> { 4 });
    EXPECT_TRUE (footer->getLastSaveError().isEmpty());
}

TEST_F (FooterComponentTest, savingOverAnExistingPresetAsksFirstAboutTheFileWritten)
{
    GUITEST_REQUIRE_DISPLAY();
    const auto existing = writePreset ("Pad", 100.0f);
    const auto footer = makeFooter();
    set (delay1_time, 700.0f);
    auto* modal = juce::ModalComponentManager::getInstance();

    // The first round cancels, so the file still holds 100 when the second round saves again. Only
    // the "Replace" answer writes 700.
    for (const auto* answer : { "Cancel", "Replace" })
    {
        footer->savePreset (folder.getChildFile ("Pad"));

        // Checked before the question is answered: nothing may be written while the alert is open.
        EXPECT_FLOAT_EQ (delay1TimeIn (existing), 100.0f) << "replaced before the answer";
        ASSERT_EQ (modal->getNumModalComponents(), 1) << "no question was asked";
        auto* question = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Save Preset");
        // The question must name the full path of the file it would overwrite.
        EXPECT_TRUE (question->getDescription().contains (existing.getFullPathName())) << question->getDescription();

        question->triggerButtonClick (answer);
        EXPECT_GE (guitest::runMessageLoopUntil ([modal] { return modal->getNumModalComponents() == 0; }, 2000), 0);
    }

    EXPECT_FLOAT_EQ (delay1TimeIn (existing), 700.0f);
    EXPECT_EQ (footer->getShownPresetName(), "Pad");
    EXPECT_TRUE (footer->getLastSaveError().isEmpty());
}

TEST_F (FooterComponentTest, aFileCopiedInIsReachableOnlyAfterTheNextSave)
{
    writePreset ("A", 100.0f);
    const auto footer = makeFooter();
    // Written after the bar was built, so B stays unlisted until a save rescans the folder.
    writePreset ("B", 200.0f);

    processor.currentPresetName = "A";
    footer->loadNextPreset();
    // A is the only listed preset, so next wraps round to A itself.
    EXPECT_EQ (processor.currentPresetName, "A");
    // The save item plus A.
    EXPECT_EQ (itemsOf (footer->createPresetMenu()).size(), 2u);

    footer->savePreset (folder.getChildFile ("C"));
    EXPECT_EQ (footer->getPresetNames(), juce::StringArray ({ "A", "B", "C" }));
}

TEST_F (FooterComponentTest, aPresetSavedElsewhereIsNamedButNotListed)
{
    writeThreePresets();
    const auto footer = makeFooter();
    const auto elsewhere = juce::File::createTempFile ("ferrovex-elsewhere");
    elsewhere.createDirectory();

    // A file outside the folder sets the shown name but leaves the list at three entries. Q is
    // unlisted, so next goes to the first entry, A.
    footer->savePreset (elsewhere.getChildFile ("Q"));
    EXPECT_EQ (footer->getShownPresetName(), "Q");
    EXPECT_EQ (footer->getPresetNames().size(), 3);
    footer->loadNextPreset();
    EXPECT_EQ (processor.currentPresetName, "A");

    // Named like a listed preset, it steps on from that one.
    footer->savePreset (elsewhere.getChildFile ("B"));
    footer->loadNextPreset();
    EXPECT_EQ (processor.currentPresetName, "C");

    elsewhere.deleteRecursively();
}

// A.fvxp is a file, so no file can be created under it and the save must fail.
TEST_F (FooterComponentTest, aFailedSaveKeepsTheNameAndTellsTheUserWhere)
{
    GUITEST_REQUIRE_DISPLAY();
    writePreset ("A", 100.0f);
    const auto footer = makeFooter();
    // A is the only preset, so the first preset id loads it.
    footer->presetMenuChosen (FooterComponent::firstPresetItemId);
    const auto unwritable = folder.getChildFile ("A.fvxp").getChildFile ("Lead");

    footer->savePreset (unwritable);

    EXPECT_EQ (processor.currentPresetName, "A");
    EXPECT_EQ (footer->getShownPresetName(), "A");
    // The error names the exact target, with the .fvxp extension added.
    EXPECT_TRUE (footer->getLastSaveError().contains (unwritable.withFileExtension ("fvxp").getFullPathName()))
        << footer->getLastSaveError();

    auto* modal = juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modal->getNumModalComponents(), 1);
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Save Preset");
    modal->cancelAllModalComponents();
    EXPECT_GE (guitest::runMessageLoopUntil ([modal] { return modal->getNumModalComponents() == 0; }, 2000), 0);

    // A link where the preset would go is the user's and is left; the message says why.
    const auto elsewhere = juce::File::createTempFile ("ferrovex-elsewhere");
    // `createTempFile` only picks a name, so the link points at a file that does not exist yet.
    // The save must neither follow the link nor replace it.
    elsewhere.createSymbolicLink (folder.getChildFile ("Linked.fvxp"), false);
    footer->savePreset (folder.getChildFile ("Linked"));
    EXPECT_EQ (footer->getShownPresetName(), "A");
    EXPECT_TRUE (footer->getLastSaveError().contains (folder.getChildFile ("Linked.fvxp").getFullPathName() + "\" is a link"))
        << footer->getLastSaveError();
    EXPECT_TRUE (folder.getChildFile ("Linked.fvxp").isSymbolicLink());
    EXPECT_FALSE (elsewhere.exists());
    modal->cancelAllModalComponents();
    EXPECT_GE (guitest::runMessageLoopUntil ([modal] { return modal->getNumModalComponents() == 0; }, 2000), 0);

    // A good save afterwards clears the earlier error and takes the new name.
    footer->savePreset (folder.getChildFile ("B"));
    EXPECT_TRUE (footer->getLastSaveError().isEmpty());
    EXPECT_EQ (footer->getShownPresetName(), "B");
}

TEST_F (FooterComponentTest, menusOpenWithoutBlockingAndADismissedMenuChangesNothing)
{
    GUITEST_REQUIRE_DISPLAY();
    writeThreePresets();
    const auto footer = makeFooter();
    footer->addToDesktop (0);
    footer->setVisible (true);
    moveEveryParameter();
    const auto expected = allValues();

    // Both menus go through the same check by calling each one through a member-function pointer.
    for (const auto show : { &FooterComponent::showPresetMenu, &FooterComponent::showConfigMenu })
    {
        // Checked before the message loop runs: without a window manager nothing gives the
        // test process focus, and the framework closes menus of unfocused processes.
        ((*footer).*show)();
        // `dismissAllActiveMenus` returns true only when a menu was open, which shows that the
        // menu opened without blocking the call.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu is open when the click handler returns";
        guitest::runMessageLoopFor (50);
    }

    // Dismissing either menu must leave every value and the shown name unchanged.
    EXPECT_EQ (allValues(), expected);
    EXPECT_EQ (footer->getShownPresetName(), "Init");
}

TEST_F (FooterComponentTest, configMenuOffersItsCommandsAndAGreyedVersion)
{
    const auto footer = makeFooter();
    const auto items = itemsOf (footer->createConfigMenu());

    ASSERT_EQ (items.size(), 4u);
    const std::pair<int, const char*> expected[] = {
        { 1, "RESET TO DEFAULT VALUES" },
        { 2, "SHOW PRESETS FOLDER" },
        { 3, "SHOW PREFERENCES FILE" },
        { 4, "Quillon Ferrovex version 1.0.0" },
    };
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].id, expected[i].first);
        EXPECT_EQ (items[i].text, expected[i].second);
        // Only the first three items (the commands) are enabled; the version line is greyed.
        EXPECT_EQ (items[i].enabled, i < 3) << items[i].text;
        EXPECT_FALSE (items[i].ticked);
    }
}

TEST_F (FooterComponentTest, resetFromTheMenuRestoresDefaultsAndKeepsTheShownName)
{
    writePreset ("A", 100.0f);
    const auto footer = makeFooter();
    footer->presetMenuChosen (FooterComponent::firstPresetItemId);
    moveEveryParameter();

    // Reset restores the defaults but keeps the name of the last loaded preset.
    footer->configMenuChosen (FooterComponent::resetItemId);

    EXPECT_EQ (allValues(), defaultValues());
    EXPECT_EQ (footer->getShownPresetName(), "A");
}

TEST_F (FooterComponentTest, settingsButtonSitsTenPixelsRightOfTheNextButton)
{
    const auto footer = makeFooter();

    // The sizes include small and odd ones (533 wide, 200 x 40), so the 10 pixel gap must stay
    // fixed rather than scale.
    for (const auto& size : { juce::Point<int> (800, 80), juce::Point<int> (1200, 120), juce::Point<int> (533, 80),
                              juce::Point<int> (200, 40) })
    {
        footer->setSize (size.x, size.y);
        const auto next = footer->getNextButtonBounds();
        const auto config = footer->getConfigButtonBounds();

        // Same size and height as the next button, with its left edge 10 pixels past the next
        // button's right edge.
        EXPECT_EQ (config, next.withX (next.getRight() + 10)) << size.toString();
        EXPECT_NEAR (next.getWidth(), 24, 1) << "the grid rounds the edges of its cells";
        EXPECT_EQ (next.getHeight(), 24);
        EXPECT_EQ (next.getCentreY(), size.y / 2) << size.toString();
        EXPECT_LT (footer->getPreviousButtonBounds().getRight(), next.getX());
    }
}

TEST_F (FooterComponentTest, barIsDrawnOnThePaletteBackgroundWithABlueNameButton)
{
    qlon::gui::QuillonLook look;
    const auto footer = makeFooter();
    footer->setLookAndFeel (&look);
    const juce::SharedResourcePointer<ColourPalette> palette;

    const auto image = footer->createComponentSnapshot (footer->getLocalBounds());
    // 12 pixels right of the previous button lies inside the name button.
    const auto insideNameButton = footer->getPreviousButtonBounds().getRight() + 12;

    EXPECT_EQ (image.getPixelAt (footer->getWidth() / 2, 2), palette->background);
    EXPECT_EQ (image.getPixelAt (insideNameButton, footer->getHeight() / 2), palette->presetAccent);
    // Detaches the look before the test's objects are destroyed.
    footer->setLookAndFeel (nullptr);
}
