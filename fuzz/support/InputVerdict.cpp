#include "InputVerdict.h"

#include "StateBlock.h"

namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;
// The framework's parser reads past the end of a text that ends inside a hexadecimal
// character reference.
bool endsInHexReference (const juce::String& text)
{
    const auto start = text.lastIndexOfIgnoreCase ("&#x");
    return start >= 0 && text.substring (start + 3).containsOnly ("0123456789abcdefABCDEF");
}
// Where the framework's parser looks for a document type declaration: after whitespace,
// comments and processing instructions (the XML declaration among them).
bool declaresDocumentType (const juce::String& text)
{
    auto rest = text;

    for (;;)
    {
        rest = rest.trimStart();

        if (rest.startsWith ("<!--"))
            rest = rest.substring (4).fromFirstOccurrenceOf ("-->", false, false);
        else if (rest.startsWith ("<?"))
            rest = rest.substring (2).fromFirstOccurrenceOf ("?>", false, false);
        else
            return rest.startsWith ("<!DOCTYPE");
    }
}
} // namespace

InputVerdict InputVerdict::forStateBlock (const juce::uint8* data, size_t size)
{
    if (size <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagicNumber)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (data + 4);
    if (length <= 0)
        return {};

    return forText (reinterpret_cast<const char*> (data + 8), std::min ((size_t) length, size - 8));
}

InputVerdict InputVerdict::forText (const char* text, size_t size)
{
    const auto length = (int) (std::find (text, text + size, '\0') - text);

    if (! juce::CharPointer_UTF8::isValidString (text, length))
        return {};

    auto decoded = juce::String::fromUTF8 (text, length);
    if (decoded.startsWithChar (0xfeff))
        decoded = decoded.substring (1);

    // Never handed to the parser here either: it would expand the declared entities
    // without limit. Fuzz inputs are small, so plain nesting cannot exhaust the stack.
    if (declaresDocumentType (decoded))
        return {};

    if (decoded.trimStart().indexOf (1, "<?") >= 0 || endsInHexReference (decoded))
        return { unjudged, nullptr };

    auto xml = juce::parseXML (decoded);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("Ferrovex_State")
        || depthOf (*xml) > StateBlock::maximumElementDepth)
        return {};

    return { mayApply, std::move (xml) };
}

int InputVerdict::depthOf (const juce::XmlElement& element)
{
    int deepestChild = 0;

    for (const auto* child : element.getChildIterator())
        deepestChild = std::max (deepestChild, depthOf (*child));

    return 1 + deepestChild;
}
