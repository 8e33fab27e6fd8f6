#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What one run of ferrovex-render is asked to do, read from its command line.
struct RenderOptions
{
    using Assignment = std::pair<juce::String, juce::String>; // name or identifier, value text

    juce::File input;        // none: the built-in demo signal
    juce::File output;       // its extension chooses the format
    juce::File plot;         // none: no picture
    juce::String plugin;     // a VST3 bundle's path or an LV2 URI; empty: the Ferrovex VST3 of this build
    juce::File preset;       // none: the plug-in's defaults
    std::vector<Assignment> settings;           // --set id=value, in the parameter's own units
    std::vector<Assignment> normalisedSettings; // --set-normalised name=0..1
    std::optional<double> sampleRate;           // none: the input file's, or 48000 for the demo
    int blockSize = 512;
    double bpm = 120.0;
    double tailSeconds = 2.0;
    bool showHelp = false;

    static constexpr double demoSampleRate = 48000.0;

    // The sample rates the renderer plays, given by --rate or by an input file.
    static constexpr double lowestSampleRate = 8000.0;
    static constexpr double highestSampleRate = 384000.0;

    struct Parsed;

    // The options, or a message saying what is wrong with the command line.
    static Parsed parse (const juce::StringArray& arguments);

    static juce::String usage();
};

struct RenderOptions::Parsed
{
    RenderOptions options;
    juce::String error;
};
