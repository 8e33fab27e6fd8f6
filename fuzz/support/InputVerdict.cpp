#include "InputVerdict.h"

#include "StateBlock.h"

#include <cerrno>
#include <iconv.h>

using namespace qlon;

namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;

// Decoded by the C library, which refuses overlong forms, surrogates and anything beyond
// U+10FFFF: the framework's own check lets overlong forms through, and its strings then
// overrun their buffers on them.
bool isValidUtf8 (const char* text, size_t size)
{
    const auto converter = iconv_open ("UTF-32LE", "UTF-8");
    auto* input = const_cast<char*> (text);
    auto inputLeft = size;
    auto failed = false;

    while (inputLeft > 0 && ! failed)
    {
        char decoded[1024];
        auto* output = decoded;
        auto outputLeft = sizeof (decoded);
        failed = iconv (converter, &input, &inputLeft, &output, &outputLeft) == (size_t) -1 && errno != E2BIG;
    }

    iconv_close (converter);
    return ! failed;
}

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

    if (! isValidUtf8 (text, (size_t) length))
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

// Elements only: the text inside the deepest element (a CDATA section too) is no level of
// nesting, neither for the plug-in's limit nor for the parser's recursion.
int InputVerdict::depthOf (const juce::XmlElement& element)
{
    int deepestChild = 0;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepestChild = std::max (deepestChild, depthOf (*child));

    return 1 + deepestChild;
}
