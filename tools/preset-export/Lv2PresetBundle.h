#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// An LV2 bundle of presets for the plug-in, apart from the plug-in's own bundle: a
// manifest that tells hosts which presets apply to the plug-in, and one file with
// each preset's label and state. A preset holds the state as the plug-in's LV2
// build stores it and restores it: one property, the processor's state block as
// the framework's base-64 text.
class Lv2PresetBundle
{
public:
    static constexpr const char* folderName = "Ferrovex-presets.lv2";
    static constexpr const char* manifestFileName = "manifest.ttl";
    static constexpr const char* presetsFileName = "presets.ttl";

    void add (const juce::String& name, const juce::MemoryBlock& processorState);

    juce::String manifestTtl() const;
    juce::String presetsTtl() const;

    // The preset's URI, below the plug-in's own: the name with every character but
    // letters, digits and -._~ percent-encoded, so that each name has its own.
    static juce::String presetUri (const juce::String& name);

private:
    struct Preset
    {
        juce::String name;
        juce::String stateText;
    };

    std::vector<Preset> presets;
};
