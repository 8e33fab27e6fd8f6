#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <vector>

// One offline render as ferrovex-render performs it: the input (a file or the demo
// signal) with its tail of silence, played through the plug-in in blocks as a DAW
// would, written to the output file and, if asked, drawn into a picture. Either every
// output appears complete, or none does.
class RenderJob
{
public:
    explicit RenderJob (RenderOptions optionsToRun);

    // On success, the one-line summary to print.
    juce::Result run (juce::String& summary);

private:
    struct Timing
    {
        double processorSeconds = 0.0, wallSeconds = 0.0;
        std::chrono::nanoseconds inPlugin {};
    };

    juce::AudioBuffer<float> play (const std::vector<juce::AudioPluginInstance*>& instances,
                                   const juce::AudioBuffer<float>& played,
                                   Timing& timing) const;
    juce::String summarise (const juce::AudioBuffer<float>& output, int numSamples, const Timing& timing) const;
    juce::Result readInput();
    juce::Result configure (const std::vector<juce::AudioPluginInstance*>& instances) const;
    juce::String describeInput() const;

    RenderOptions options;
    juce::AudioBuffer<float> input;
    double sampleRate = RenderOptions::demoSampleRate;
};
