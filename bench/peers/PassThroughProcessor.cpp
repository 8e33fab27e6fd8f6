/*
 * Gives the pass-through one enabled stereo input bus and one enabled stereo output bus;
 * createPluginFilter hands the wrappers a new instance.
 */
#include "PassThroughProcessor.h"

PassThroughProcessor::PassThroughProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughProcessor();
}
