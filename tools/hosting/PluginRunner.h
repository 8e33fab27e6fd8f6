#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FixedTempoPlayHead.h"

// Plays a hosted plug-in as a DAW's audio thread does: prepared once, with a play
// head, then fed a signal in consecutive blocks of one size.
class PluginRunner
{
public:
    PluginRunner (juce::AudioPluginInstance& pluginToRun, double sampleRate, int blockSize);
    ~PluginRunner();

    // The plug-in's output for the whole input; each MIDI event is delivered with the
    // block that holds its sample position.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, const juce::MidiBuffer& midi = {});

    // A silent stereo signal of this many samples.
    static juce::AudioBuffer<float> silence (int numSamples);

    static constexpr int numChannels = 2;

private:
    juce::AudioPluginInstance& plugin;
    FixedTempoPlayHead playHead { 120.0 };
    const int samplesPerBlock;

    JUCE_DECLARE_NON_COPYABLE (PluginRunner)
};
