#pragma once

#include <juce_core/juce_core.h>

// A preset file for VST3 hosts (.vstpreset) in the layout the VST3 SDK documents: a
// header naming the processor's class, the component state as the one chunk, and the
// list of chunks. Hosts list such files from their preset folders and hand the chunk
// to the plug-in as a saved state.
class Vst3PresetFile
{
public:
    // The processor class of this build's VST3, as 32 hex digits: the framework's
    // wrapper derives it from the manufacturer and plug-in codes.
    static juce::String processorClassId();

    // The component state that the framework's VST3 wrapper saves for this processor
    // state: the processor's own block, then the wrapper's trailer recording that
    // the plug-in is not bypassed.
    static juce::MemoryBlock componentState (const juce::MemoryBlock& processorState);

    // The whole file for this processor state.
    static juce::MemoryBlock fileContents (const juce::MemoryBlock& processorState);
};
