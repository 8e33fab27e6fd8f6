#include <gtest/gtest.h>

#include "PluginHost.h"
#include "Vst3Module.h"

#include <map>

// The factory presets as hosts list them in their own preset menus, loaded the way a
// host loads them: each must leave the plug-in with exactly the values of its .fvxp.
namespace
{
using Values = std::map<juce::String, double>;

juce::Array<juce::File> factoryPresets()
{
    auto presets = juce::File (FERROVEX_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.fvxp");
    presets.sort();
    return presets;
}

juce::File hostPresets() { return juce::File (FERROVEX_HOST_PRESETS); }

Values valuesIn (const juce::XmlElement* state)
{
    Values values;

    if (state != nullptr)
        for (const auto* parameter : state->getChildWithTagNameIterator ("PARAM"))
            values[parameter->getStringAttribute ("id")] = parameter->getDoubleAttribute ("value");

    return values;
}

Values valuesOfPresetFile (const juce::File& preset) { return valuesIn (juce::parseXML (preset).get()); }

// The parameter values in a state the plug-in saved: its block starts with the XML.
Values valuesInSavedState (const juce::MemoryBlock& state)
{
    return valuesIn (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()).get());
}

// What a hosted VST3 saves through its component: the framework's host keeps it
// beside the controller's in a state of its own.
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    juce::MemoryBlock component;
    if (const auto* element = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
        component.fromBase64Encoding (element->getAllSubText());
    return component;
}

// The chunks of a .vstpreset file as its chunk list declares them, by chunk id.
std::map<juce::String, juce::MemoryBlock> chunksOf (const juce::MemoryBlock& file)
{
    std::map<juce::String, juce::MemoryBlock> chunks;
    juce::MemoryInputStream in (file, false);

    // The header: "VST3", the format version, the class id in 32 digits, the list's offset.
    in.setPosition (40);
    const auto listOffset = in.readInt64();
    if (listOffset <= 0 || ! in.setPosition (listOffset))
        return chunks;

    char id[5] = {};
    if (in.read (id, 4) != 4 || juce::String (id) != "List")
        return chunks;

    for (auto count = in.readInt(); count > 0 && ! in.isExhausted(); --count)
    {
        in.read (id, 4);
        const auto offset = in.readInt64();
        const auto size = in.readInt64();
        if (offset < 0 || size < 0 || offset + size > (juce::int64) file.getSize())
            return {};
        chunks[juce::String (id)] = juce::MemoryBlock (file.begin() + offset, (size_t) size);
    }

    return chunks;
}

// Gives the content of a .vstpreset file to a hosted VST3 as a host's preset browser
// does: through the VST3 SDK's preset file reader, which checks the class id first.
bool loadVst3Preset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct PresetLoader : juce::ExtensionsVisitor
    {
        explicit PresetLoader (const juce::MemoryBlock& fileToLoad) : content (fileToLoad) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (content); }

        const juce::MemoryBlock& content;
        bool loaded = false;
    };

    PresetLoader loader (file);
    plugin.getExtensions (loader);
    return loader.loaded;
}

juce::String processorClassId()
{
    for (const auto& declared : Vst3Module (PluginHost::vst3Bundle()).classes)
        if (declared.category == "Audio Module Class")
            return declared.classId;
    return {};
}

// The base-64 text of the plug-in's state in a Turtle description of an LV2 state, as
// lilv writes a saved state and as the presets bundle holds each preset: the one
// property the framework's LV2 wrapper stores.
juce::String stateTextIn (const juce::String& turtle)
{
    return turtle.fromFirstOccurrenceOf (juce::String (PluginHost::lv2Uri) + ":StateString>", false, false)
        .fromFirstOccurrenceOf ("\"", false, false)
        .upToFirstOccurrenceOf ("\"", false, false);
}

juce::MemoryBlock decoded (const juce::String& stateText)
{
    juce::MemoryBlock state;
    state.fromBase64Encoding (stateText);
    return state;
}

TEST (HostPresets, EachVst3PresetFileLoadsTheValuesOfItsPresetAndCarriesTheStateAsThePlugInSavesIt)
{
    PluginHost host;
    const auto plugin = host.loadVst3();
    ASSERT_NE (plugin, nullptr) << host.lastError();

    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 12);
    EXPECT_EQ (hostPresets().getChildFile ("vst3").getNumberOfChildFiles (juce::File::findFiles), presets.size());

    // One instance for all, as a host loads one preset after another: a load that did
    // nothing would keep the values of the preset before.
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.getFileName());
        juce::MemoryBlock file;
        ASSERT_TRUE (hostPresets().getChildFile ("vst3/" + preset.getFileNameWithoutExtension() + ".vstpreset").loadFileAsData (file));

        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (file.getData()), 4), "VST3");
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (file.getData()) + 8, 32), processorClassId());
        ASSERT_TRUE (loadVst3Preset (*plugin, file));

        const auto saved = componentStateOf (*plugin);
        EXPECT_EQ (valuesInSavedState (saved), valuesOfPresetFile (preset));

        const auto chunks = chunksOf (file);
        ASSERT_EQ (chunks.size(), 1u);
        ASSERT_EQ (chunks.count ("Comp"), 1u);
        EXPECT_TRUE (chunks.at ("Comp") == saved) << "the component state, byte for byte as the plug-in saves it";
    }
}

TEST (HostPresets, EachLv2PresetIsListedAndAppliedThroughLilvWithTheValuesOfItsPreset)
{
    const auto bundle = hostPresets().getChildFile ("lv2/Ferrovex-presets.lv2");
    PluginHost host (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()));
    const auto plugin = host.loadLv2();
    ASSERT_NE (plugin, nullptr) << host.lastError();

    // The framework's LV2 host offers the presets that apply to a plug-in as its programs.
    juce::StringArray programs;
    for (int index = 0; index < plugin->getNumPrograms(); ++index)
        programs.add (plugin->getProgramName (index));

    const auto presetsTurtle = bundle.getChildFile ("presets.ttl").loadFileAsString();

    for (const auto& preset : factoryPresets())
    {
        const auto name = preset.getFileNameWithoutExtension();
        SCOPED_TRACE (name);
        const auto index = programs.indexOf (name);
        ASSERT_GE (index, 0) << programs.joinIntoString (", ");
        EXPECT_EQ (programs.indexOf (name, false, index + 1), -1) << "listed once";

        plugin->setCurrentProgram (index);

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        const auto savedText = stateTextIn (saved.toString());
        EXPECT_EQ (valuesInSavedState (decoded (savedText)), valuesOfPresetFile (preset));

        const auto presetText = stateTextIn (presetsTurtle.fromFirstOccurrenceOf ("rdfs:label \"" + name + "\"", false, false));
        EXPECT_EQ (presetText, savedText) << "the state, as the plug-in stores it";
    }
}
} // namespace
