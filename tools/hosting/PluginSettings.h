#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

// Brings the hosted instances of one plug-in to the settings a render asks for, each
// setting reaching every instance alike, as host automation does: it takes effect
// with the first block played.
class PluginSettings
{
public:
    explicit PluginSettings (const std::vector<juce::AudioPluginInstance*>& instancesToSet);

    // A Ferrovex preset file, read and checked by the plug-in's own preset reader and
    // applied as the plug-in applies it: parameters it does not name keep their values,
    // unknown identifiers are ignored and values beyond a range are limited to it. Fails
    // for a file that is not a preset, for a preset that sets no parameter, and for a
    // plug-in that is not Ferrovex.
    juce::Result applyPreset (const juce::File& presetFile);

    // By identifier, in the parameter's own units; a value beyond the range is refused.
    juce::Result set (const juce::String& identifier, const juce::String& value);

    // By name or identifier, as a proportion of the parameter's travel from 0 to 1.
    juce::Result setNormalised (const juce::String& nameOrIdentifier, const juce::String& value);

private:
    using Finder = std::function<juce::AudioProcessorParameter* (const juce::AudioPluginInstance&)>;

    // The parameter that the finder picks in each instance, or null if an instance has none.
    std::vector<juce::AudioProcessorParameter*> findInEach (const Finder& finder) const;
    static void setAll (const std::vector<juce::AudioProcessorParameter*>& parameters, float normalised);

    std::vector<juce::AudioPluginInstance*> instances;
};
