/*
 * Runs the preset bar. Previous and next step through a cached list of preset names, and the name
 * button opens a menu of those names plus a save item. The settings button opens a menu of reset,
 * folder, preferences and version items. The preset library is opened from the factory presets
 * folder when the footer is built; the name list is read then and again after each successful
 * save. Saving is a chain of asynchronous steps, each callback holding a SafePointer so it does
 * nothing once the footer is gone: file dialog, save that keeps an existing file, replace
 * question, save that replaces, report.
 */
#include "gui/FooterComponent.h"

#include "BinaryData.h"
#include "gui/EmbeddedImage.h"
#include "gui/Styling.h"

namespace qlon::gui
{
namespace
{
constexpr int iconButtonSize = 24;
constexpr int nameButtonHeight = 24;
constexpr int configButtonGap = 10;
constexpr int menuItemHeight = 18;
constexpr int maximumPresetMenuColumns = 4;
constexpr int makerLogoWidth = 70;
constexpr int makerLogoHeight = 30;
constexpr int productLogoWidth = 200;
constexpr int productLogoHeight = 32;
// How far the maker's box is pushed right of the next button, clear of the settings button.
constexpr int makerLogoOffset = 66;
} // namespace

FooterComponent::FooterComponent (FerrovexAudioProcessor& processorToUse)
    : processor (processorToUse), library (processorToUse.openPresetLibrary (processorToUse.factoryPresetsFolder))
{
    // A logo that fails to load stays null and paint skips it.
    makerLogo = qlon::gui::EmbeddedImage { BinaryData::QL_Icon_svg, BinaryData::QL_Icon_svgSize }.load();
    productLogo = qlon::gui::EmbeddedImage { BinaryData::ferrovex_logo_svg, BinaryData::ferrovex_logo_svgSize }
                      .loadRecoloured (juce::Colours::black, juce::Colours::white);

    // The list is read here because the menu and the previous and next steps all index into it.
    refreshPresetList();

    setUpIconButton (previousButton, BinaryData::icon_previous_svg, BinaryData::icon_previous_svgSize);

    presetNameButton.setButtonText (processor.currentPresetName);
    addAndMakeVisible (presetNameButton);
    presetNameButton.setColour (juce::TextButton::buttonColourId, palette->presetAccent);
    presetNameButton.setColour (juce::TextButton::buttonOnColourId, palette->presetAccent);
    presetNameButton.setColour (juce::TextButton::textColourOffId, palette->background);
    presetNameButton.setColour (juce::TextButton::textColourOnId, palette->background);

    setUpIconButton (nextButton, BinaryData::icon_next_svg, BinaryData::icon_next_svgSize);

    // The callbacks capture this directly; the buttons are members, so they go with the footer.
    previousButton.onClick = [this] { loadPreviousPreset(); };
    presetNameButton.onClick = [this] { showPresetMenu(); };
    nextButton.onClick = [this] { loadNextPreset(); };

    setUpIconButton (configButton, BinaryData::icon_config_svg, BinaryData::icon_config_svgSize);
    configButton.onClick = [this] { showConfigMenu(); };
}

FooterComponent::~FooterComponent() = default;

void FooterComponent::setUpIconButton (juce::DrawableButton& button, const char* svgData, int svgSize)
{
    const qlon::gui::EmbeddedImage image { svgData, svgSize };
    const auto accent = palette->presetAccent;
    const auto normal = image.loadRecoloured (juce::Colours::white, accent);
    // The icons are drawn in white, and only that colour is replaced. The pressed image uses the
    // accent at 0.7 brightness.
    const auto pressed = image.loadRecoloured (juce::Colours::white, accent.withMultipliedBrightness (0.7f));

    // setImages keeps its own copies, so these locals can go on return. If either image fails to
    // load, the button is still shown, without images.
    if (normal != nullptr && pressed != nullptr)
        button.setImages (normal.get(), nullptr, pressed.get());

    addAndMakeVisible (button);
}

void FooterComponent::paint (juce::Graphics& g)
{
    g.fillAll (palette->background);

    if (makerLogo != nullptr)
        makerLogo->drawWithin (g, makerLogoArea, juce::RectanglePlacement::centred, 1.0f);

    if (productLogo != nullptr)
        productLogo->drawWithin (g, productLogoArea, juce::RectanglePlacement::centred, 1.0f);
}

void FooterComponent::resized()
{
    // Buttons come first, because the logo boxes are measured from the laid-out buttons.
    layOutButtons();
    layOutLogos();
}

void FooterComponent::layOutButtons()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    auto grid = qlon::gui::panelGrid();
    grid.templateColumns = { Track (Fr (3)), Track (Fr (1)), Track (Fr (3)), Track (Fr (1)), Track (Fr (3)) };
    grid.templateRows = { Track (Fr (1)), Track (Fr (1)), Track (Fr (1)) };
    grid.templateAreas = { "ferrovexlogo blank1 blank1 blank1 qllogo",
                           "ferrovexlogo prev name next qllogo",
                           "ferrovexlogo blank2 blank2 blank2 qllogo" };
    grid.columnGap = juce::Grid::Px (2);

    grid.items = {
        juce::GridItem (previousButton)
            .withArea ("prev")
            .withSize ((float) iconButtonSize, (float) iconButtonSize)
            .withJustifySelf (juce::GridItem::JustifySelf::end),
        juce::GridItem (presetNameButton).withArea ("name").withHeight ((float) nameButtonHeight),
        juce::GridItem (nextButton)
            .withArea ("next")
            .withSize ((float) iconButtonSize, (float) iconButtonSize)
            .withJustifySelf (juce::GridItem::JustifySelf::start),
    };

    grid.performLayout (getLocalBounds());

    // The settings button takes the next button's size and vertical position, 10 pixels to its
    // right, outside the grid.
    configButton.setBounds (nextButton.getBounds().withX (nextButton.getRight() + configButtonGap));
}

void FooterComponent::layOutLogos()
{
    // Integer arithmetic on purpose: the boxes sit on whole pixels.
    const auto right = nextButton.getRight();
    // With previous at x = 300, the product box starts at 0 + (300 - 200) / 2 = 50, leaving 50
    // pixels on each side within 0 to 300.
    const auto left = previousButton.getX();
    const auto width = getWidth();
    const auto height = getHeight();

    // For example, with next ending at 600 in a width of 900, the maker box starts at 600 + 66 +
    // (300 - 70) / 2 = 781.
    makerLogoArea = juce::Rectangle<int> (right + makerLogoOffset + (juce::jmax (0, width - right) - makerLogoWidth) / 2,
                                          (height - makerLogoHeight) / 2, makerLogoWidth, makerLogoHeight)
                        .toFloat();

    // Centred in the space left of the previous button.
    productLogoArea = juce::Rectangle<int> (juce::jmin (left, 0) + (juce::jmax (left, 0) - productLogoWidth) / 2,
                                            (height - productLogoHeight) / 2, productLogoWidth, productLogoHeight)
                          .toFloat();
}

juce::String FooterComponent::presetFileWildcard() const { return library.presetFileWildcard(); }

void FooterComponent::refreshPresetList() { presetNames = library.findPresetNames(); }

void FooterComponent::showPresetName() { presetNameButton.setButtonText (processor.currentPresetName); }

void FooterComponent::loadPreset (const juce::File& file)
{
    library.loadPreset (file);
    showPresetName();
}

void FooterComponent::savePreset (const juce::File& chosen)
{
    // The first attempt never overwrites. Only targetExists leads to the question; every other
    // result goes straight to finishSave.
    const auto result = library.savePreset (chosen, PresetLibrary::ExistingFile::keep);

    if (result == PresetLibrary::SaveResult::targetExists)
        askBeforeReplacing (chosen);
    else
        finishSave (chosen, result);
}

void FooterComponent::askBeforeReplacing (const juce::File& chosen)
{
    // The question names the file that will be replaced, which is not always the name
    // typed: the extension is added to it.
    const auto question = "The preset file \"" + library.saveTargetFor (chosen).getFullPathName()
                          + "\" already exists. Replace it with the current settings?";

    juce::AlertWindow::showOkCancelBox (
        juce::MessageBoxIconType::QuestionIcon, "Save Preset", question, "Replace", "Cancel", this,
        juce::ModalCallbackFunction::create ([bar = SafePointer<FooterComponent> (this), chosen] (int answer) {
            // An answer of 0 is Cancel, which leaves the file and the bar as they are. Replace
            // saves again and reports through the same path.
            if (bar != nullptr && answer != 0)
                bar->finishSave (chosen, bar->library.savePreset (chosen, PresetLibrary::ExistingFile::replace));
        }));
}

void FooterComponent::finishSave (const juce::File& chosen, PresetLibrary::SaveResult result)
{
    using SaveResult = PresetLibrary::SaveResult;
    // The message names the path the library writes to, which may carry an extension the typed
    // name lacked.
    const auto target = library.saveTargetFor (chosen).getFullPathName();

    if (result == SaveResult::targetNotAFile)
    {
        reportSaveFailure ("The preset was not saved: \"" + target
                           + "\" is a link, a folder or another special file, not a preset file, and is left as it is.");
        return;
    }

    if (result != SaveResult::saved)
    {
        reportSaveFailure ("The preset could not be saved as \"" + target
                           + "\". Check that the folder exists and can be written to.");
        return;
    }

    // On success the error is cleared and the list re-read, so a newly saved name appears in the
    // menu and in the previous and next order.
    lastSaveError.clear();
    showPresetName();
    refreshPresetList();
}

void FooterComponent::reportSaveFailure (const juce::String& problem)
{
    // The previous name stays on the bar, so nothing suggests the preset exists; the
    // user is told where the save went wrong without a blocking dialog.
    lastSaveError = problem;

    // The box is asynchronous, so this returns at once, with the message box shown over the
    // footer.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                            lastSaveError, {}, this);
}

void FooterComponent::loadNextPreset() { loadPreset (library.nextPresetFile (presetNames)); }

void FooterComponent::loadPreviousPreset() { loadPreset (library.previousPresetFile (presetNames)); }

void FooterComponent::resetToDefaults() { library.resetToDefaults(); }

juce::PopupMenu FooterComponent::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    menu.addItem (saveItemId, "SAVE PRESET...");
    menu.addSeparator();

    // indexOf gives -1 when the current name is not in the list, so no item is ticked.
    const auto current = presetNames.indexOf (processor.currentPresetName);
    for (int index = 0; index < presetNames.size(); ++index)
        menu.addItem (firstPresetItemId + index, presetNames[index], true, index == current);

    return menu;
}

juce::PopupMenu FooterComponent::createConfigMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    menu.addItem (resetItemId, "RESET TO DEFAULT VALUES");
    menu.addItem (showPresetsFolderItemId, "SHOW PRESETS FOLDER");
    menu.addItem (showPreferencesFileItemId, "SHOW PREFERENCES FILE");
    // The version item is disabled, so it only shows the version and choosing it does nothing.
    menu.addItem (versionItemId, "Quillon Ferrovex version " + juce::String (JucePlugin_VersionString), false);

    return menu;
}

void FooterComponent::showPresetMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&presetNameButton)
                             .withMaximumNumColumns (maximumPresetMenuColumns)
                             .withStandardItemHeight (menuItemHeight);

    createPresetMenu().showMenuAsync (options, [bar = SafePointer<FooterComponent> (this)] (int result) {
        if (bar != nullptr)
            bar->presetMenuChosen (result);
    });
}

void FooterComponent::showConfigMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&configButton)
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (menuItemHeight);

    createConfigMenu().showMenuAsync (options, [bar = SafePointer<FooterComponent> (this)] (int result) {
        if (bar != nullptr)
            bar->configMenuChosen (result);
    });
}

void FooterComponent::presetMenuChosen (int result)
{
    if (result == saveItemId)
        openSaveDialog();
    else if (juce::isPositiveAndBelow (result - firstPresetItemId, presetNames.size()))
        loadPreset (library.presetFileFor (presetNames[result - firstPresetItemId]));
}

void FooterComponent::configMenuChosen (int result)
{
    if (result == resetItemId)
        resetToDefaults();
    else if (result == showPresetsFolderItemId)
        processor.presetsFolder.revealToUser();
    else if (result == showPreferencesFileItemId && processor.preferences != nullptr)
        processor.preferences->getFile().revealToUser();
}

void FooterComponent::openSaveDialog()
{
    // Kept as a member because the asynchronous chooser must stay alive until its callback runs.
    saveDialog = std::make_unique<juce::FileChooser> ("Save Preset", processor.presetsFolder,
                                                      presetFileWildcard(), true);

    // No overwrite warning from the dialog: it would ask about the name as typed, while
    // the file written carries the extension, so savePreset asks about that file instead.
    const auto dialogFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;

    saveDialog->launchAsync (dialogFlags, [bar = SafePointer<FooterComponent> (this)] (const juce::FileChooser& chooser) {
        const auto chosen = chooser.getResult();

        // A cancelled dialog gives an empty File, which is ignored.
        if (bar != nullptr && chosen != juce::File())
            bar->savePreset (chosen);
    });
}
} // namespace qlon::gui
