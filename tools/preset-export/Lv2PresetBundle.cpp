/*
 * Builds the two Turtle texts of an LV2 preset bundle from the presets passed to add, which stores
 * each name with its state block as base-64 text. manifestTtl gives each preset's URI and points
 * hosts to presets.ttl for the rest, and presetsTtl repeats those URIs with each label and state.
 * Both files get their URIs from presetUri, so they name the same presets. prefixes declares only
 * the namespaces that each file uses.
 */
#include "Lv2PresetBundle.h"

namespace
{
// The key under which the framework's LV2 wrapper stores and retrieves the state.
juce::String stateKeyUri() { return juce::String (JucePlugin_LV2URI) + ":StateString"; }

// withState adds the rdf and state prefixes, which only presetsTtl uses; the closing empty line
// parts the prefixes from the first statement.
juce::String prefixes (bool withState)
{
    juce::String text = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                        "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                        "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n";
    if (withState)
        text << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
             << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
    return text << "\n";
}

// A Turtle string literal: quotes, backslashes and line breaks escaped.
juce::String quoted (const juce::String& text)
{
    // Backslashes are escaped first, so that the backslashes added before quotes and line breaks
    // are not doubled: a"b becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

bool isUnreserved (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
        || c == '~';
}
} // namespace

void Lv2PresetBundle::add (const juce::String& name, const juce::MemoryBlock& processorState)
{
    // Kept in the order added, which both files follow.
    presets.push_back ({ name, processorState.toBase64Encoding() });
}

juce::String Lv2PresetBundle::presetUri (const juce::String& name)
{
    juce::String escaped;

    // Works on the UTF-8 bytes one at a time, so é (C3 A9) becomes %C3%A9 and a space becomes %20:
    // "Tape Echo" ends in #Tape%20Echo.
    for (const auto* c = name.toRawUTF8(); *c != 0; ++c)
    {
        if (isUnreserved (*c))
            escaped << *c;
        else
            escaped << "%" << juce::String::toHexString ((juce::uint8) *c).paddedLeft ('0', 2).toUpperCase();
    }

    return juce::String (JucePlugin_LV2URI) + "/presets#" + escaped;
}

juce::String Lv2PresetBundle::manifestTtl() const
{
    auto text = prefixes (false);

    for (const auto& preset : presets)
        text << "<" << presetUri (preset.name) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << JucePlugin_LV2URI << "> ;\n"
             << "\trdfs:seeAlso <" << presetsFileName << "> .\n\n";

    return text;
}

juce::String Lv2PresetBundle::presetsTtl() const
{
    auto text = prefixes (true);

    // The key is the wrapper's own; described here, since no other description names it.
    text << "<" << stateKeyUri() << ">\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"Ferrovex state\" ;\n"
         << "\trdfs:comment \"The plug-in's saved state: its state block as base-64 text.\" .\n\n";

    // Each preset's state is a blank node holding the wrapper's one key.
    for (const auto& preset : presets)
        text << "<" << presetUri (preset.name) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << JucePlugin_LV2URI << "> ;\n"
             << "\trdfs:label " << quoted (preset.name) << " ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << stateKeyUri() << "> " << quoted (preset.stateText) << "\n"
             << "\t] .\n\n";

    return text;
}
