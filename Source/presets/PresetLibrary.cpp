#include "presets/PresetLibrary.h"

#include "StateBlock.h"
#include "presets/PresetFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// Creates the file with this content only if nothing of that name exists, not even a
// dangling link: the check and the creation are one step, so a file that appears
// meanwhile is never replaced. A copy that fails half-way is removed again.
bool createNewFile (const juce::File& target, const juce::MemoryBlock& content)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (target, content);
    return false;
   #else
    const auto path = target.getFullPathName();
    const auto descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;

    auto remaining = content.getSize();
    auto* bytes = static_cast<const char*> (content.getData());
    while (remaining > 0)
    {
        const auto written = ::write (descriptor, bytes, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;

        bytes += written;
        remaining -= (size_t) written;
    }

    const auto closed = ::close (descriptor) == 0;
    if (remaining == 0 && closed)
        return true;

    ::unlink (path.toRawUTF8());
    return false;
   #endif
}

// The package owns everything below /usr; the plug-in only ever reads there.
bool isSystemFolder (const juce::File& folder)
{
    const juce::File systemRoot ("/usr");
    return folder == systemRoot || folder.isAChildOf (systemRoot);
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

PresetLibrary::PresetLibrary (FerrovexAudioProcessor& processorToUse, const juce::File& factoryPresetsFolder)
    : processor (processorToUse)
{
    copyMissingFactoryPresets (factoryPresetsFolder);
}

juce::File PresetLibrary::systemFactoryPresetsFolder() { return juce::File ("/usr/share/ferrovex/presets"); }

void PresetLibrary::copyMissingFactoryPresets (const juce::File& factoryPresetsFolder) const
{
    const auto& presetsFolder = processor.presetsFolder;
    if (! factoryPresetsFolder.isDirectory() || ! presetsFolder.isDirectory() || isSystemFolder (presetsFolder)
        || presetsFolder == factoryPresetsFolder)
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (factoryPresetsFolder, false, presetFileWildcard(), juce::File::findFiles))
    {
        const auto target = presetsFolder.getChildFile (entry.getFile().getFileName());
        if (target.exists() || target.isSymbolicLink())
            continue;

        if (const auto content = PresetFile::readBytes (entry.getFile()).data)
            createNewFile (target, *content);
    }
}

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
