// Writes the factory presets in the forms that hosts list in their own preset menus:
//     ferrovex-preset-export --out DIR presets/*.fvxp
// DIR/vst3 gets one <name>.vstpreset per preset for VST3 hosts, and DIR/lv2 the LV2
// presets bundle Ferrovex-presets.lv2. Each preset is loaded by the plug-in's own
// preset loader and its state saved exactly as the plug-in saves it. Like the
// plug-in, the tool makes its presets folder under HOME; the build runs it with
// HOME in the build folder. DIR appears only when everything is written, and an
// existing DIR is replaced only when it holds nothing but an earlier export.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <map>
#include <optional>

#include "FerrovexAudioProcessor.h"
#include "Lv2PresetBundle.h"
#include "Vst3PresetFile.h"
#include "presets/PresetLibrary.h"

using namespace qlon;

namespace
{
constexpr const char* vst3FolderName = "vst3";
constexpr const char* lv2FolderName = "lv2";

struct Options
{
    juce::File output;
    juce::Array<juce::File> presets;
};

std::optional<Options> parseOptions (const juce::StringArray& arguments)
{
    Options options;
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--out" && i + 1 < arguments.size())
            options.output = workingFolder.getChildFile (arguments[++i]);
        else if (arguments[i].startsWith ("-"))
            return std::nullopt;
        else
            options.presets.add (workingFolder.getChildFile (arguments[i]));
    }

    if (options.output == juce::File() || options.presets.isEmpty())
        return std::nullopt;

    return options;
}

// The state block the plug-in saves after loading the preset, from its defaults.
std::optional<juce::MemoryBlock> savedStateOf (const juce::File& preset)
{
    FerrovexAudioProcessor processor;
    auto library = processor.openPresetLibrary (juce::File());

    if (! library.loadPreset (preset))
        return std::nullopt;

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Every file of the export, by its path below DIR.
using Export = std::map<juce::String, juce::MemoryBlock>;

juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::Result exportPresets (const juce::Array<juce::File>& presets, Export& files)
{
    Lv2PresetBundle lv2Bundle;
    juce::StringArray names;

    for (const auto& preset : presets)
    {
        const auto name = preset.getFileNameWithoutExtension();

        if (! preset.hasFileExtension ("fvxp"))
            return juce::Result::fail (preset.getFullPathName() + ": not a preset file (.fvxp)");
        if (names.contains (name))
            return juce::Result::fail (preset.getFullPathName() + ": a second preset named " + name);

        const auto state = savedStateOf (preset);
        if (! state)
            return juce::Result::fail (preset.getFullPathName() + ": not a preset that Ferrovex loads");

        names.add (name);
        files[juce::String (vst3FolderName) + "/" + name + ".vstpreset"] = Vst3PresetFile::fileContents (*state);
        lv2Bundle.add (name, *state);
    }

    const auto lv2Folder = juce::String (lv2FolderName) + "/" + Lv2PresetBundle::folderName + "/";
    files[lv2Folder + Lv2PresetBundle::manifestFileName] = bytesOf (lv2Bundle.manifestTtl());
    files[lv2Folder + Lv2PresetBundle::presetsFileName] = bytesOf (lv2Bundle.presetsTtl());
    return juce::Result::ok();
}

// Only a folder that holds nothing but an earlier export may be replaced.
bool isEarlierExport (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (! entry.isDirectory() || ! juce::StringArray { vst3FolderName, lv2FolderName }.contains (entry.getFile().getFileName()))
            return false;

    return true;
}

juce::Result writeWhole (const Export& files, const juce::File& output)
{
    if (output.exists() && ! (output.isDirectory() && isEarlierExport (output)))
        return juce::Result::fail (output.getFullPathName() + " exists and holds more than an earlier export; give a new folder");

    const auto partial = output.getSiblingFile ("." + output.getFileName() + ".partial");
    partial.deleteRecursively();

    for (const auto& [path, content] : files)
    {
        const auto file = partial.getChildFile (path);

        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (content.getData(), content.getSize()))
        {
            partial.deleteRecursively();
            return juce::Result::fail ("cannot write " + file.getFullPathName());
        }
    }

    if (! output.deleteRecursively() || ! partial.moveFileTo (output))
    {
        partial.deleteRecursively();
        return juce::Result::fail ("cannot move the export into " + output.getFullPathName());
    }

    return juce::Result::ok();
}

juce::Result run (const Options& options)
{
    Export files;

    if (const auto exported = exportPresets (options.presets, files); exported.failed())
        return exported;

    return writeWhole (files, options.output);
}
} // namespace

int main (int argc, char* argv[])
{
    const auto options = parseOptions (juce::StringArray (argv, argc));

    if (! options)
    {
        std::cerr << "usage: ferrovex-preset-export --out DIR preset.fvxp...\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;

    if (const auto result = run (*options); result.failed())
    {
        std::cerr << "ferrovex-preset-export: " << result.getErrorMessage() << "\n";
        return 1;
    }

    std::cout << "factory presets: " << options->presets.size() << " written for VST3 and LV2 hosts into "
              << options->output.getFullPathName() << "\n";
    return 0;
}
