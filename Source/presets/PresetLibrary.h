#pragma once

#include "FerrovexAudioProcessor.h"

// The preset files on disk: listing, loading, saving and stepping through them. It
// needs no editor, so tools and tests use it headless; the preset bar delegates to it.
class PresetLibrary
{
public:
    // Opening the library first copies each factory preset that the processor's presets
    // folder lacks from the factory folder into it (none when the folder is no file). A
    // file already there, whatever it holds, is the user's and is never replaced, and
    // nothing is written below /usr.
    PresetLibrary (FerrovexAudioProcessor&, const juce::File& factoryPresetsFolder);

    // Where the installed package keeps the factory presets for every user.
    static juce::File systemFactoryPresetsFolder();

    juce::String presetFileWildcard() const;

    // Names of the preset files in the presets folder, in natural order.
    juce::StringArray findPresetNames() const;

    // The file in the presets folder that holds the preset of this name.
    juce::File presetFileFor (const juce::String& name) const;

    // Where a save to this chosen file writes: the same name with our extension.
    juce::File saveTargetFor (const juce::File& chosen) const;

    // The preset after / before the current one in a list of names, wrapping round;
    // the first entry when the current preset is not listed; no file for no names.
    juce::File nextPresetFile (const juce::StringArray& names) const;
    juce::File previousPresetFile (const juce::StringArray& names) const;

    // Both answer whether they did their work; on failure nothing has changed.
    bool loadPreset (const juce::File& file);
    bool savePreset (const juce::File& file);

    void resetToDefaults();

private:
    void copyMissingFactoryPresets (const juce::File& factoryPresetsFolder) const;
    juce::File neighbourPresetFile (const juce::StringArray& names, int step) const;

    FerrovexAudioProcessor& processor;
};
