#include "presets/PresetLibrary.h"

#include "StateBlock.h"
#include "presets/PresetFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <optional>

namespace qlon
{
namespace
{
#if ! JUCE_WINDOWS
bool writeAll (int descriptor, const juce::MemoryBlock& content)
{
    auto remaining = content.getSize();
    auto* bytes = static_cast<const char*> (content.getData());

    while (remaining > 0)
    {
        const auto written = ::write (descriptor, bytes, remaining);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;

        bytes += written;
        remaining -= (size_t) written;
    }

    return true;
}
#endif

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

    const auto written = writeAll (descriptor, content);
    if (::close (descriptor) == 0 && written)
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

juce::MemoryBlock presetText (const juce::XmlElement& xml)
{
    juce::MemoryOutputStream text;
    xml.writeTo (text, presetTextFormat());
    return text.getMemoryBlock();
}

using SaveResult = PresetLibrary::SaveResult;
using ExistingFile = PresetLibrary::ExistingFile;

#if ! JUCE_WINDOWS
struct OpenTemporaryFile
{
    juce::File file;
    int descriptor;
};

// A new file of our own beside the target. It is created by a call that fails rather
// than open anything already of its name, a link included, so a name planted in the
// folder is never written through or replaced: the next name is tried instead. Hidden,
// and without the preset extension, so that a save cut short never shows in the preset
// list; the later names are short, for targets whose names are near the length limit.
std::optional<OpenTemporaryFile> createTemporaryBeside (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto name = attempt == 0 ? "." + target.getFileNameWithoutExtension()
                                       : ".fvxp-" + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8);
        const auto candidate = folder.getChildFile (name + ".partial");
        const auto descriptor = ::open (candidate.getFullPathName().toRawUTF8(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

        if (descriptor >= 0)
            return OpenTemporaryFile { candidate, descriptor };

        if (errno != EEXIST && errno != ENAMETOOLONG)
            return {};
    }

    return {};
}

// On the disk before it takes the target's name, so that the name never leads to a
// file that a crash has left incomplete.
bool writeWholeAndClose (int descriptor, const juce::MemoryBlock& content)
{
    const auto written = writeAll (descriptor, content) && ::fsync (descriptor) == 0;
    return ::close (descriptor) == 0 && written;
}

SaveResult moveIntoPlace (const juce::File& temporary, const juce::File& target, ExistingFile existing)
{
    const auto* from = temporary.getFullPathName().toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (existing == ExistingFile::replace)
        return ::rename (from, to) == 0 ? SaveResult::saved : SaveResult::failed;

    // Only while nothing is there: the check and the move are one step. File systems
    // that cannot move so get a new name for the file, which is just as exclusive.
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return SaveResult::saved;

    if ((errno == EINVAL || errno == ENOSYS) && ::link (from, to) == 0)
    {
        ::unlink (from);
        return SaveResult::saved;
    }

    return errno == EEXIST ? SaveResult::targetExists : SaveResult::failed;
}
#endif
} // namespace

PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& parametersToUse, const juce::File& folder,
                              juce::String& currentName, const juce::File& factoryPresetsFolder)
    : parameters (parametersToUse), presetsFolder (folder), currentPresetName (currentName)
{
    copyMissingFactoryPresets (factoryPresetsFolder);
}

juce::File PresetLibrary::systemFactoryPresetsFolder() { return juce::File ("/usr/share/ferrovex/presets"); }

void PresetLibrary::copyMissingFactoryPresets (const juce::File& factoryPresetsFolder) const
{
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

juce::String PresetLibrary::presetFileWildcard() { return juce::String ("*.") + PresetFile::fileExtension; }

juce::StringArray PresetLibrary::findPresetNames() const
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (presetsFolder, false,
                                                            presetFileWildcard(), juce::File::findFiles))
        names.add (entry.getFile().getFileNameWithoutExtension());

    names.sortNatural();
    return names;
}

juce::File PresetLibrary::presetFileFor (const juce::String& name) const
{
    // Appended rather than swapped in, so that a name with a dot of its own
    // ("Lead 1.5") still finds its file.
    return presetsFolder.getChildFile (name + juce::String (".") + PresetFile::fileExtension);
}

juce::File PresetLibrary::saveTargetFor (const juce::File& chosen) const
{
    const auto extension = juce::String (".") + PresetFile::fileExtension;
    const auto name = chosen.getFileName();

    if (name.endsWith (extension) && name.length() > extension.length())
        return chosen;

    return chosen.getSiblingFile (name + extension);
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

    const auto current = names.indexOf (currentPresetName);
    if (current < 0)
        return presetFileFor (names[0]);

    return presetFileFor (names[(current + step + names.size()) % names.size()]);
}

bool PresetLibrary::loadPreset (const juce::File& file)
{
    const auto xml = PresetFile::read (file).state;
    if (xml == nullptr)
        return false;

    parameters.processor.suspendProcessing (true);
    const auto replaced = StateBlock::replaceState (parameters, *xml);
    parameters.processor.suspendProcessing (false);

    if (replaced)
        currentPresetName = file.getFileNameWithoutExtension();

    return replaced;
}

PresetLibrary::SaveResult PresetLibrary::savePreset (const juce::File& chosen, ExistingFile existing)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (chosen, existing);
    return SaveResult::failed;
   #else
    if (chosen.getFullPathName().isEmpty())
        return SaveResult::failed;

    const auto target = saveTargetFor (chosen);

    // A replaced preset keeps its permissions.
    std::optional<mode_t> replacedMode;
    struct stat info {};
    if (::lstat (target.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (! S_ISREG (info.st_mode))
            return SaveResult::targetNotAFile;
        if (existing == ExistingFile::keep)
            return SaveResult::targetExists;
        replacedMode = info.st_mode & 0777;
    }

    parameters.processor.suspendProcessing (true);
    const auto state = parameters.copyState();
    parameters.processor.suspendProcessing (false);

    const auto xml = state.createXml();
    if (xml == nullptr)
        return SaveResult::failed;

    const auto temporary = createTemporaryBeside (target);
    if (! temporary)
        return SaveResult::failed;

    if (replacedMode)
        ::fchmod (temporary->descriptor, *replacedMode);

    const auto result = writeWholeAndClose (temporary->descriptor, presetText (*xml))
                            ? moveIntoPlace (temporary->file, target, existing)
                            : SaveResult::failed;

    if (result != SaveResult::saved)
    {
        ::unlink (temporary->file.getFullPathName().toRawUTF8());
        return result;
    }

    currentPresetName = target.getFileNameWithoutExtension();
    return result;
   #endif
}

void PresetLibrary::resetToDefaults()
{
    for (auto* parameter : parameters.processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}
} // namespace qlon
