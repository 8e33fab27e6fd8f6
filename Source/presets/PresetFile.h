#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qlon
{
// Reads a preset file as the plug-in accepts one, before anything is applied: a regular
// file (never a pipe or a device, which would block or never end) of at most a
// megabyte, holding XML that StateBlock parses (valid UTF-8, passing XmlPrecheck: no
// document type, bounded nesting) with a Ferrovex state as its root. The preset library
// reads through it, and so do the tools that apply presets to a hosted plug-in, so a
// file is a preset for both or for neither. Needs the framework's core only.
class PresetFile
{
public:
    struct Contents
    {
        std::unique_ptr<juce::XmlElement> state; // null when the file is not a preset
        juce::String problem;                    // then, why not: "it is not a regular file"
    };

    static Contents read (const juce::File& file);

    // The file's bytes as they are, under the same rules for what may be read.
    struct Bytes
    {
        std::optional<juce::MemoryBlock> data; // empty when the file may not be read
        juce::String problem;
    };

    static Bytes readBytes (const juce::File& file);

    // A real preset is a few kilobytes; anything this big is not one, and is refused
    // before it is read.
    static constexpr juce::int64 maximumBytes = 1024 * 1024;

    // The type of the parameter tree's state, and so the root element of every saved
    // state and preset file.
    static constexpr const char* rootTag = "Ferrovex_State";

    static constexpr const char* fileExtension = "fvxp";
};
} // namespace qlon
