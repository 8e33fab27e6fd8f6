#include "StateBlock.h"

#include "Parameters.h"
#include "XmlPrecheck.h"

namespace qlon
{
namespace
{
constexpr juce::uint32 stateMagicNumber = 0x21324356;
constexpr int headerSize = 8;
constexpr juce::juce_wchar byteOrderMark = 0xfeff;

// The length of the well-formed UTF-8 sequence at the start of some bytes, or 0 when
// there is none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
size_t wellFormedSequenceLength (const juce::uint8* bytes, size_t available)
{
    const auto lead = bytes[0];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    juce::uint8 lowestSecond = 0x80, highestSecond = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;

    if (lead == 0xe0) lowestSecond = 0xa0;
    if (lead == 0xed) highestSecond = 0x9f;
    if (lead == 0xf0) lowestSecond = 0x90;
    if (lead == 0xf4) highestSecond = 0x8f;

    if (length == 0 || length > available || bytes[1] < lowestSecond || bytes[1] > highestSecond)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

// The framework's own check lets overlong forms through, and its strings then measure
// them inconsistently: a name written with one is saved back cut short, as text that no
// reader accepts.
bool isWellFormedUtf8 (const char* text, size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        const auto length = wellFormedSequenceLength (bytes + i, numBytes - i);
        if (length == 0)
            return false;

        i += length;
    }

    return true;
}
} // namespace

void StateBlock::write (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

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

    if (! isWellFormedUtf8 (utf8, numBytes))
        return {};

    auto text = juce::String::fromUTF8 (utf8, (int) numBytes);

    // Editors on some systems start a file with a byte-order mark; the framework's own
    // file reader skips it too.
    if (text.startsWithChar (byteOrderMark))
        text = text.substring (1);

    if (! XmlPrecheck::accepts (text, maximumElementDepth))
        return {};

    return juce::parseXML (text);
}

bool StateBlock::replaceState (juce::AudioProcessorValueTreeState& parameters, const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return false;

    const auto loaded = juce::ValueTree::fromXml (xml);
    if (! loaded.isValid())
        return false;

    // A root written in other capitals is accepted; the tree keeps our own type name.
    juce::ValueTree tree (parameters.state.getType());
    tree.copyPropertiesAndChildrenFrom (loaded, nullptr);

    // The framework would reset parameters the new state leaves out to their defaults;
    // a partial state must leave them where they are, so their current values are
    // written into the tree before it is applied. It also applies every child that names
    // a parameter, in order, and resets the parameter at one without a value: such a
    // child is given the value the parameter has reached by then. Values are read here,
    // once, so that the framework never reads a number from text itself.
    for (int index = 0; index < numParameters; ++index)
    {
        const auto id = parameterIdFor (index);
        juce::var valueSoFar (parameters.getRawParameterValue (id)->load());
        auto named = false;

        for (auto child : tree)
        {
            if (child["id"].toString() != id)
                continue;

            named = true;

            if (! child.hasProperty ("value"))
                child.setProperty ("value", valueSoFar, nullptr);
            else
                child.setProperty ("value", readValue (child["value"].toString()), nullptr);

            valueSoFar = child["value"];
        }

        if (! named)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", valueSoFar, nullptr);
            tree.appendChild (child, nullptr);
        }
    }

    parameters.replaceState (tree);
    return true;
}

double StateBlock::readValue (const juce::String& text)
{
    const auto value = withBoundedExponent (text).getDoubleValue();
    return std::isnan (value) ? 0.0 : value;
}

// The framework's reader overflows an int on an exponent of ten digits or more. From
// five significant digits on, every exponent makes the number infinite or zero, so a
// longer one is cut to 99999, keeping its sign.
juce::String StateBlock::withBoundedExponent (const juce::String& text)
{
    auto p = text.getCharPointer();
    p.incrementToEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    while (p.isDigit() || *p == '.')
        ++p;

    if (*p != 'e' && *p != 'E')
        return text;

    if (*++p == '-' || *p == '+')
        ++p;

    while (*p == '0')
        ++p;

    const auto digitsStart = p;
    int digits = 0;

    for (; p.isDigit(); ++p)
        ++digits;

    if (digits <= 5)
        return text;

    return juce::String (text.getCharPointer(), digitsStart) + "99999" + juce::String (p);
}
} // namespace qlon
