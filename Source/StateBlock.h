#pragma once

#include <juce_core/juce_core.h>

// Reads the XML that a saved-state block carries: magic number, 32-bit length, UTF-8
// text, zero byte. Anything that is not such a block yields nothing.
class StateBlock
{
public:
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes);

    // Parses XML text from outside (host state, preset files). Text that is not valid
    // UTF-8, nests elements deeper than any state of ours, or holds anything else that
    // XmlPrecheck refuses yields nothing, so that hostile input can neither corrupt the
    // text nor exhaust the stack of the parser or keep it busy for ever.
    static std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes);

    static constexpr int maximumElementDepth = 64;

    // A parameter's "value" as the framework reads numbers, the leading decimal number of
    // the text or 0 when there is none, with not-a-number read as 0 as well.
    static double readValue (const juce::String& text);

private:
    static juce::String withBoundedExponent (const juce::String& text);
};
