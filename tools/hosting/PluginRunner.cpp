/*
 * Runs one or more hosted instances over a whole signal in fixed-size blocks, each instance a lane
 * bound to a run of consecutive channels. The constructor lays out the lanes, attaches the shared
 * play head and prepares each plug-in. Both process overloads split the input at multiples of the
 * block size. For each stretch, processBlockOf copies a lane's inputs in, calls its plug-in and
 * copies the outputs back. Each lane keeps its own block buffer, while all lanes share blockMidi.
 */
#include "PluginRunner.h"

PluginRunner::PluginRunner (juce::AudioPluginInstance& pluginToRun, double sampleRate, int blockSize, double bpm)
    : PluginRunner (std::vector<juce::AudioPluginInstance*> { &pluginToRun }, sampleRate, blockSize, bpm)
{
}

PluginRunner::PluginRunner (const std::vector<juce::AudioPluginInstance*>& instancesToRun,
                            double sampleRate,
                            int blockSize,
                            double bpm)
    : playHead (bpm), samplesPerBlock (blockSize)
{
    // Lanes sit side by side: two mono instances get channels 0 and 1, and a single stereo
    // instance gets both.
    int firstChannel = 0;

    for (auto* plugin : instancesToRun)
    {
        const auto numInputs = plugin->getTotalNumInputChannels();
        const auto numOutputs = plugin->getTotalNumOutputChannels();
        // The wider of inputs and outputs sizes the lane's buffer, since processBlock reads and
        // writes one buffer.
        const auto width = juce::jmax (numInputs, numOutputs);
        lanes.push_back ({ plugin, firstChannel, numInputs, numOutputs, juce::AudioBuffer<float> (width, blockSize) });
        firstChannel += width;

        // The play head is attached before prepareToPlay, so it is in place from the first call
        // on.
        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    // Enough for the events of a busy block, so that collecting them never allocates.
    blockMidi.ensureSize (4096);
}

PluginRunner::~PluginRunner()
{
    for (auto& lane : lanes)
    {
        lane.plugin->releaseResources();
        // Detaching matters because the play head is a member of this runner and ends with it.
        lane.plugin->setPlayHead (nullptr);
    }
}

juce::AudioBuffer<float> PluginRunner::process (const juce::AudioBuffer<float>& input,
                                                const juce::MidiBuffer& midi,
                                                const Progress& progress)
{
    auto output = silence (input.getNumSamples());

    for (int start = 0; start < input.getNumSamples(); start += samplesPerBlock)
    {
        processBlocksFrom (input, output, start, midi);

        if (progress)
            progress ((double) juce::jmin (start + samplesPerBlock, input.getNumSamples()) / (double) input.getNumSamples());
    }

    return output;
}

void PluginRunner::process (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output)
{
    // avoidReallocating keeps the caller's storage when it is already large enough.
    output.setSize (numChannels, input.getNumSamples(), false, false, true);
    output.clear();

    for (int start = 0; start < input.getNumSamples(); start += samplesPerBlock)
        processBlocksFrom (input, output, start, {});
}

// Every lane's block that starts at this sample.
void PluginRunner::processBlocksFrom (const juce::AudioBuffer<float>& input,
                                      juce::AudioBuffer<float>& output,
                                      int start,
                                      const juce::MidiBuffer& midi)
{
    // The last stretch may be short: 1000 samples in blocks of 512 end with a block of 488.
    const auto length = juce::jmin (samplesPerBlock, input.getNumSamples() - start);

    for (auto& lane : lanes)
        processBlockOf (lane, input, output, start, length, midi);
}

void PluginRunner::processBlockOf (Lane& lane,
                                   const juce::AudioBuffer<float>& input,
                                   juce::AudioBuffer<float>& output,
                                   int start,
                                   int length,
                                   const juce::MidiBuffer& midi)
{
    auto& block = lane.block;
    // Only the length changes, without reallocating, so the plug-in sees a short final block at
    // its true length.
    block.setSize (block.getNumChannels(), length, false, false, true);
    // Clearing leaves silent any channel the input lacks and any channel beyond the plug-in's
    // inputs.
    block.clear();

    for (int channel = 0; channel < lane.numInputs; ++channel)
        if (lane.firstChannel + channel < input.getNumChannels())
            block.copyFrom (channel, 0, input, lane.firstChannel + channel, start, length);

    blockMidi.clear();
    // Takes the events in [start, start + length) and shifts them into the block: an event at 600
    // with start 512 lands at 88.
    blockMidi.addEvents (midi, start, length, -start);

    const auto started = std::chrono::steady_clock::now();
    lane.plugin->processBlock (block, blockMidi);
    // Only processBlock is timed, not the copying around it.
    timeInProcessBlock += std::chrono::steady_clock::now() - started;

    // Outputs beyond the runner's channels are dropped.
    for (int channel = 0; channel < lane.numOutputs; ++channel)
        if (lane.firstChannel + channel < output.getNumChannels())
            output.copyFrom (lane.firstChannel + channel, start, block, channel, 0, length);
}

juce::AudioBuffer<float> PluginRunner::silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}
