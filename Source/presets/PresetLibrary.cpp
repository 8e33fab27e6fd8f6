#include "presets/PresetLibrary.h"

#include "StateBlock.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
// Only regular files are read: opening a named pipe would block the editor until
// something writes to it, and a device such as /dev/zero never ends.
bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file, juce::int64 maximumBytes)
{
    if (file.getFullPathName().isEmpty() || ! isRegularFile (file) || file.getSize() > maximumBytes)
        return {};

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return {};

    // Bounded even after the size check, in case the file grows while it is read.
    juce::MemoryBlock data;
    input.readIntoMemoryBlock (data, (ssize_t) maximumBytes + 1);
    if ((juce::int64) data.getSize() > maximumBytes)
        return {};

    return StateBlock::parseXmlText (static_cast<const char*> (data.getData()), data.getSize());
}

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
    const auto xml = readXmlFile (file, maximumPresetFileBytes);
    if (xml == nullptr)
        return false;

    processor.suspendProcessing (true);
    const auto replaced = StateBlock::replaceState (processor.parameters, *xml);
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
