#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "FixedTempoPlayHead.h"

#include <chrono>
#include <functional>
#include <vector>

// Plays hosted plug-ins as a DAW's audio thread does: prepared once, with a play head
// at a fixed tempo, then fed a stereo signal in consecutive blocks of one size. One
// stereo instance takes both channels; two mono instances take one channel each.
class PluginRunner
{
public:
    PluginRunner (juce::AudioPluginInstance& pluginToRun, double sampleRate, int blockSize, double bpm = 120.0);
    PluginRunner (const std::vector<juce::AudioPluginInstance*>& instancesToRun,
                  double sampleRate,
                  int blockSize,
                  double bpm = 120.0);
    ~PluginRunner();

    // Told, after each block, the proportion of the input played so far.
    using Progress = std::function<void (double proportionDone)>;

    // The plug-ins' output for the whole input; each MIDI event is delivered with the
    // block that holds its sample position.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input,
                                      const juce::MidiBuffer& midi = {},
                                      const Progress& progress = {});

    // The same into a buffer of the caller's, sized to the input: a stream of blocks
    // played one stretch at a time allocates nothing for each stretch.
    void process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output);

    // The time spent inside the plug-ins' processBlock since construction: their own
    // work and that of the framework's hosting layer, but none of the runner's.
    std::chrono::nanoseconds timeInPlugins() const { return timeInProcessBlock; }

    // A silent stereo signal of this many samples.
    static juce::AudioBuffer<float> silence (int numSamples);

    static constexpr int numChannels = 2;

private:
    struct Lane
    {
        juce::AudioPluginInstance* plugin;
        int firstChannel, numInputs, numOutputs;
        juce::AudioBuffer<float> block;
    };

    void processBlocksFrom (const juce::AudioBuffer<float>& input,
                            juce::AudioBuffer<float>& output,
                            int start,
                            const juce::MidiBuffer& midi);
    void processBlockOf (Lane& lane,
                         const juce::AudioBuffer<float>& input,
                         juce::AudioBuffer<float>& output,
                         int start,
                         int length,
                         const juce::MidiBuffer& midi);

    std::vector<Lane> lanes;
    FixedTempoPlayHead playHead;
    const int samplesPerBlock;
    juce::MidiBuffer blockMidi;
    std::chrono::nanoseconds timeInProcessBlock {};

    JUCE_DECLARE_NON_COPYABLE (PluginRunner)
};
