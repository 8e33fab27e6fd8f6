#include "Vst3PresetFile.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
// The high half of the wrapper's component class id; the low half is the plug-in's codes.
constexpr juce::uint32 componentIdFirstWord = 0xABCDEF01;
constexpr juce::uint32 componentIdSecondWord = 0x9182FAEB;

constexpr int formatVersion = 1;
constexpr int classIdDigits = 32;
constexpr juce::int64 chunkListOffsetPosition = 4 + 4 + classIdDigits;

juce::String hexWord (juce::uint32 word) { return juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase(); }

void writeChunkId (juce::MemoryOutputStream& out, const char* id) { out.write (id, 4); }
} // namespace

juce::String Vst3PresetFile::processorClassId()
{
    return hexWord (componentIdFirstWord) + hexWord (componentIdSecondWord) + hexWord (JucePlugin_ManufacturerCode)
         + hexWord (JucePlugin_PluginCode);
}

juce::MemoryBlock Vst3PresetFile::componentState (const juce::MemoryBlock& processorState)
{
    // The wrapper keeps its own bypass switch in a value tree after the processor's
    // block, framed so that a reader can find it from the end: a zero, the tree, the
    // tree's size and a name.
    static constexpr const char* privateDataName = "JUCEPrivateData";

    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData (privateDataName);
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (trailer);
    trailer.writeInt64 ((juce::int64) trailer.getDataSize() - (juce::int64) sizeof (juce::int64));
    trailer << privateDataName;

    juce::MemoryBlock state (processorState);
    state.append (trailer.getData(), trailer.getDataSize());
    return state;
}

juce::MemoryBlock Vst3PresetFile::fileContents (const juce::MemoryBlock& processorState)
{
    const auto component = componentState (processorState);
    const auto classId = processorClassId();
    jassert (classId.length() == classIdDigits);

    juce::MemoryOutputStream out;
    writeChunkId (out, "VST3");
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), classIdDigits);
    out.writeInt64 (0); // the chunk list's offset, known once the chunks are written

    const auto componentOffset = (juce::int64) out.getPosition();
    out.write (component.getData(), component.getSize());

    const auto chunkListOffset = (juce::int64) out.getPosition();
    writeChunkId (out, "List");
    out.writeInt (1);
    writeChunkId (out, "Comp");
    out.writeInt64 (componentOffset);
    out.writeInt64 ((juce::int64) component.getSize());

    out.setPosition (chunkListOffsetPosition);
    out.writeInt64 (chunkListOffset);
    out.flush();
    return out.getMemoryBlock();
}
