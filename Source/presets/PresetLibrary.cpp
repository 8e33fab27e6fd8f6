#include "presets/PresetLibrary.h"

#include "presets/PresetFile.h"

namespace
{
juce::XmlElement::TextFormat presetTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return format;
}

// Writes next to the target and then moves the result into place, so a save that
// fails half-way (full disk, vanished folder) leaves the old file as it was. The
// temporary file is hidden and does not carry the preset extension, so a save cut
// short by a crash never shows up in the preset list.
bool writeReplacing (const juce::XmlElement& xml, const juce::File& target)
{
    const juce::TemporaryFile temporary (
        target, target.getParentDirectory().getNonexistentChildFile ("." + target.getFileNameWithoutExtension(), ".partial", false));

    {
        juce::FileOutputStream output (temporary.getFile());
        if (! output.openedOk())
            return false;

        xml.writeTo (output, presetTextFormat());
        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

PresetLibrary::PresetLibrary (FerrovexAudioProcessor& processorToUse) : processor (processorToUse) {}

juce::String PresetLibrary::presetFileWildcard() const { return "*." + processor.presetFileExtension; }

juce::StringArray PresetLibrary::findPresetNames() const
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (processor.presetsFolder, false,
                                                            presetFileWildcard(), juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());

    names.sortNatural();
    return names;
}

juce::File PresetLibrary::presetFileFor (const juce::String& name) const
{
    // Appended rather than swapped in, so that a name with a dot of its own
    // ("Lead 1.5") still finds its file.
    return processor.presetsFolder.getChildFile (name + "." + processor.presetFileExtension);
}

juce::File PresetLibrary::saveTargetFor (const juce::File& chosen) const
{
    return chosen.withFileExtension (processor.presetFileExtension);
}

juce::File PresetLibrary::nextPresetFile (const juce::StringArray& names) const
{
    return neighbourPresetFile (names, 1);
}

juce::File PresetLibrary::previousPresetFile (const juce::StringArray& names) const
{
    return neighbourPresetFile (names, -1);
}

juce::File PresetLibrary::neighbourPresetFile (const juce::StringArray& names, int step) const
{
    if (names.isEmpty())
        return {};

    const auto current = names.indexOf (processor.currentPresetName);
    if (current < 0)
        return presetFileFor (names[0]);

    return presetFileFor (names[(current + step + names.size()) % names.size()]);
}

bool PresetLibrary::loadPreset (const juce::File& file)
{
    const auto xml = PresetFile::read (file).state;
    if (xml == nullptr)
        return false;

    processor.suspendProcessing (true);
    const auto replaced = processor.replaceStateFromXml (*xml);
    processor.suspendProcessing (false);

    if (replaced)
        processor.currentPresetName = file.getFileNameWithoutExtension();

    return replaced;
}

bool PresetLibrary::savePreset (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    processor.suspendProcessing (true);
    const auto state = processor.parameters.copyState();
    processor.suspendProcessing (false);

    const auto xml = state.createXml();
    if (xml == nullptr || ! writeReplacing (*xml, saveTargetFor (file)))
        return false;

    processor.currentPresetName = file.getFileNameWithoutExtension();
    return true;
}

void PresetLibrary::resetToDefaults()
{
    for (auto* parameter : processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}
