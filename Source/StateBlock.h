#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qlon
{
// The state of the parameter tree as the host saves it and hands it back, and as preset
// files hold it. A saved-state block is the framework's: magic number, 32-bit length,
// UTF-8 XML text, zero byte.
class StateBlock
{
public:
    // The tree's state as a saved-state block.
    static void write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination);

    // The XML a saved-state block carries; anything that is not such a block yields
    // nothing.
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

    // Parses XML text from outside (host state, preset files). Text that is not valid
    // UTF-8, nests elements deeper than any state of ours, or holds anything else that
    // XmlPrecheck refuses yields nothing, so that hostile input can neither corrupt the
    // text nor exhaust the stack of the parser or keep it busy for ever.
    static std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes);

    static constexpr int maximumElementDepth = 64;

    // Makes the tree's state out of XML, as host state and preset files hold it. Answers
    // false, changing nothing, for XML whose root is not a state of the tree's type.
    static bool replaceState (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& xml);

    // A parameter's "value" as the framework reads numbers, the leading decimal number of
    // the text or 0 when there is none, with not-a-number read as 0 as well.
    static double readValue (const juce::String& text);

private:
    static juce::String withBoundedExponent (const juce::String& text);
};
} // namespace qlon
