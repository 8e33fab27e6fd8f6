#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlon
{
// The preset files on disk: listing, loading, saving and stepping through them. It
// needs no editor, so tools and tests use it headless; the preset bar delegates to it.
class PresetLibrary
{
public:
    // The library loads into and saves from the parameter tree, keeps its presets in the
    // presets folder, and names the preset in effect in currentPresetName, which its
    // owner keeps beyond the library's life. Opening the library first copies each
    // factory preset that the presets folder lacks from the factory folder into it (none
    // when the folder is no file). A file already there, whatever it holds, is the user's
    // and is never replaced, and nothing is written below /usr.
    PresetLibrary (juce::AudioProcessorValueTreeState& parameters, const juce::File& presetsFolder,
                   juce::String& currentPresetName, const juce::File& factoryPresetsFolder);

    // Where the installed package keeps the factory presets for every user.
    static juce::File systemFactoryPresetsFolder();

    static juce::String presetFileWildcard();

    // Names of the preset files in the presets folder, in natural order.
    juce::StringArray findPresetNames() const;

    // The file in the presets folder that holds the preset of this name.
    juce::File presetFileFor (const juce::String& name) const;

    // Where a save to this chosen file writes: the name as chosen, with our extension
    // appended unless it already ends in it, so "Lead 1.5" is saved as "Lead 1.5.fvxp".
    juce::File saveTargetFor (const juce::File& chosen) const;

    // The preset after / before the current one in a list of names, wrapping round;
    // the first entry when the current preset is not listed; no file for no names.
    juce::File nextPresetFile (const juce::StringArray& names) const;
    juce::File previousPresetFile (const juce::StringArray& names) const;

    // Answers whether it did its work; on failure nothing has changed.
    bool loadPreset (const juce::File& file);

    enum class ExistingFile
    {
        keep,   // a save that finds a preset file of its name leaves it and answers targetExists
        replace
    };

    enum class SaveResult
    {
        saved,
        targetExists,    // a regular file is there, and keep was asked for
        targetNotAFile,  // a link, folder, pipe or device is there; it is never replaced
        failed
    };

    // Writes the current state to saveTargetFor (chosen) and names the preset after it.
    // The text goes to a new temporary file beside the target, created exclusively, and
    // is moved into place when whole, so a save that fails leaves the target as it was,
    // nothing is ever written through a link, and with keep a file that appears at the
    // target meanwhile is not replaced either. Unless saved, nothing has changed.
    SaveResult savePreset (const juce::File& chosen, ExistingFile existing);

    void resetToDefaults();

private:
    void copyMissingFactoryPresets (const juce::File& factoryPresetsFolder) const;
    juce::File neighbourPresetFile (const juce::StringArray& names, int step) const;

    juce::AudioProcessorValueTreeState& parameters;
    const juce::File presetsFolder;
    juce::String& currentPresetName;
};
} // namespace qlon
