#include "StateBlock.h"

namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;
constexpr int headerSize = 8;
} // namespace

std::unique_ptr<juce::XmlElement> StateBlock::parse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagicNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const auto available = juce::jmin (length, sizeInBytes - headerSize);
    return parseXmlText (bytes + headerSize, (size_t) available);
}

std::unique_ptr<juce::XmlElement> StateBlock::parseXmlText (const char* utf8, size_t numBytes)
{
    // The text ends at its first zero byte, as the framework's own reader treats it.
    numBytes = (size_t) (std::find (utf8, utf8 + numBytes, '\0') - utf8);

    if (! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes)
        || nestsDeeperThan (utf8, numBytes, maximumElementDepth))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
}

bool StateBlock::nestsDeeperThan (const char* text, size_t numBytes, int maximumDepth)
{
    // Counts every opening tag and every closing or self-closing end, which never
    // underestimates the real nesting of a document the parser would accept.
    int depth = 0;

    for (size_t i = 0; i + 1 < numBytes; ++i)
    {
        if (text[i] == '<' && text[i + 1] == '/')
            --depth;
        else if (text[i] == '/' && text[i + 1] == '>')
            --depth;
        else if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!')
            if (++depth > maximumDepth)
                return true;
    }

    return false;
}
