#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// What the built VST3 module declares, read straight through the VST3 interfaces the
// way a host's plug-in scanner reads it, beneath the framework's hosting layer.
class Vst3Module
{
public:
    struct FactoryInfo
    {
        juce::String vendor, url, email;
        int flags = 0;
    };

    struct ClassInfo
    {
        juce::String classId; // the 16 bytes in hex, as hosts print them
        juce::String category, name, subCategories, vendor, version, sdkVersion;
        int cardinality = 0;
        juce::uint32 classFlags = 0;
    };

    // Opens the module inside a .vst3 bundle and reads its factory; the module is
    // closed again before the constructor returns. A module that cannot be read
    // leaves both fields empty.
    explicit Vst3Module (const juce::File& bundle);

    FactoryInfo factory;
    std::vector<ClassInfo> classes;

    // The program lists a hosted VST3 offers its host, each as its programs' names.
    static std::vector<juce::StringArray> programListsOf (const juce::AudioPluginInstance& plugin);

private:
    static juce::File moduleFileIn (const juce::File& bundle);
    void readFactory (juce::DynamicLibrary& module);
};
