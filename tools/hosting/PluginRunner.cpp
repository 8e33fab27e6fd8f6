#include "PluginRunner.h"

PluginRunner::PluginRunner (juce::AudioPluginInstance& pluginToRun, double sampleRate, int blockSize)
    : plugin (pluginToRun), samplesPerBlock (blockSize)
{
    plugin.setPlayHead (&playHead);
    plugin.prepareToPlay (sampleRate, blockSize);
}

PluginRunner::~PluginRunner()
{
    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
}

juce::AudioBuffer<float> PluginRunner::process (const juce::AudioBuffer<float>& input, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    juce::AudioBuffer<float> block (numChannels, samplesPerBlock);
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < input.getNumSamples(); start += samplesPerBlock)
    {
        const auto length = juce::jmin (samplesPerBlock, input.getNumSamples() - start);
        block.setSize (numChannels, length, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        blockMidi.clear();
        blockMidi.addEvents (midi, start, length, -start);

        plugin.processBlock (block, blockMidi);

        for (int channel = 0; channel < numChannels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

juce::AudioBuffer<float> PluginRunner::silence (int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    return buffer;
}
