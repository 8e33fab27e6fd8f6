#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FerrovexAudioProcessor.h"
#include "gui/ColourPalette.h"
#include "presets/PresetLibrary.h"

namespace qlon::gui
{
// The preset bar along the bottom of the editor: word mark, previous / name / next /
// settings buttons, maker's mark. It owns the list of preset names and offers the
// library operations; the file work itself is done by PresetLibrary.
class FooterComponent : public juce::Component
{
public:
    explicit FooterComponent (FerrovexAudioProcessor&);
    ~FooterComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String presetFileWildcard() const;
    void refreshPresetList();
    void loadPreset (const juce::File& file);

    // The save dialog's outcome: saves to the preset file for the chosen one, first
    // asking, in a window of the bar's own, before a preset file there is replaced.
    void savePreset (const juce::File& chosen);
    void loadNextPreset();
    void loadPreviousPreset();
    void resetToDefaults();

    void showPresetMenu();
    void showConfigMenu();

    // The menus as they are shown, and what each of their results does. The menus
    // and the save dialog run asynchronously, so the outcome of a choice is a call of
    // its own (for the save dialog: savePreset with the chosen file).
    juce::PopupMenu createPresetMenu();
    juce::PopupMenu createConfigMenu();
    void presetMenuChosen (int result);
    void configMenuChosen (int result);

    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    juce::String getShownPresetName() const { return presetNameButton.getButtonText(); }
    juce::Rectangle<int> getPreviousButtonBounds() const { return previousButton.getBounds(); }
    juce::Rectangle<int> getNextButtonBounds() const { return nextButton.getBounds(); }
    juce::Rectangle<int> getConfigButtonBounds() const { return configButton.getBounds(); }

    // Why the last save failed, empty after a save that worked.
    const juce::String& getLastSaveError() const noexcept { return lastSaveError; }

    static constexpr int saveItemId = 1;
    static constexpr int firstPresetItemId = 2;

    enum ConfigItemId
    {
        resetItemId = 1,
        showPresetsFolderItemId,
        showPreferencesFileItemId,
        versionItemId
    };

private:
    void setUpIconButton (juce::DrawableButton& button, const char* svgData, int svgSize);
    void showPresetName();
    void openSaveDialog();
    void askBeforeReplacing (const juce::File& chosen);
    void finishSave (const juce::File& chosen, PresetLibrary::SaveResult result);
    void reportSaveFailure (const juce::String& problem);
    void layOutButtons();
    void layOutLogos();

    FerrovexAudioProcessor& processor;
    juce::SharedResourcePointer<ColourPalette> palette;

    juce::DrawableButton previousButton { "prev", juce::DrawableButton::ImageFitted };
    juce::TextButton presetNameButton;
    juce::DrawableButton nextButton { "next", juce::DrawableButton::ImageFitted };
    juce::StringArray presetNames;
    juce::DrawableButton configButton { "config", juce::DrawableButton::ImageFitted };

    std::unique_ptr<juce::Drawable> makerLogo;
    juce::Rectangle<float> makerLogoArea;
    std::unique_ptr<juce::Drawable> productLogo;
    juce::Rectangle<float> productLogoArea;

    PresetLibrary library;
    std::unique_ptr<juce::FileChooser> saveDialog;
    juce::String lastSaveError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterComponent)
};
} // namespace qlon::gui
