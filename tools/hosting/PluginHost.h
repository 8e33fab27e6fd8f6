#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Finds and instantiates the built Ferrovex bundles through the framework's own VST3
// and LV2 hosting, the way a DAW scans and loads a plug-in.
class PluginHost
{
public:
    static constexpr const char* lv2Uri = "http://quillon.example/plugins/ferrovex";

    PluginHost();

    static juce::File vst3Bundle();
    static juce::File lv2Bundle();

    juce::PluginDescription describeVst3();
    juce::PluginDescription describeLv2();

    // Null, with a test failure saying why, when the plug-in cannot be created.
    std::unique_ptr<juce::AudioPluginInstance> loadVst3 (double sampleRate = 44100.0, int blockSize = 512);
    std::unique_ptr<juce::AudioPluginInstance> loadLv2 (double sampleRate = 44100.0, int blockSize = 512);

    // The number a VST3 host stores in projects and automation for the parameter
    // with this identifier.
    static juce::uint32 vst3ParameterNumber (const juce::String& identifier);

    // Null when the hosted VST3 has no parameter of that identifier.
    static juce::AudioProcessorParameter* findVst3Parameter (const juce::AudioPluginInstance& plugin,
                                                             const juce::String& identifier);

    struct Setting
    {
        const char* id;
        float normalised;
    };

    // Sets hosted VST3 parameters by identifier, as host automation does: they reach
    // the plug-in with the next block it plays. False, with a test failure, when an
    // identifier is unknown.
    static bool setVst3Parameters (const juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings);

private:
    static juce::PluginDescription describe (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier);
    static std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format,
                                                                   const juce::PluginDescription& description,
                                                                   double sampleRate,
                                                                   int blockSize);

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};
