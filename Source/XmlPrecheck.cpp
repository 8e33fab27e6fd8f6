#include "XmlPrecheck.h"

namespace qlon
{
namespace
{
constexpr const char* predefinedEntities[] = { "amp;", "lt;", "gt;", "quot;", "apos;" };
constexpr juce::int64 highestCodePoint = 0x10ffff;

// A value tree reads an attribute with this prefix as binary data under the rest of the name.
constexpr const char* base64Prefix = "base64:";
} // namespace

bool XmlPrecheck::accepts (const juce::String& text, int depthLimit)
{
    return XmlPrecheck (text, depthLimit).scanDocument();
}

XmlPrecheck::XmlPrecheck (const juce::String& text, int depthLimit)
    : position (text.getCharPointer()), maximumDepth (depthLimit)
{
}

bool XmlPrecheck::scanDocument()
{
    while (! position.isEmpty())
    {
        auto scanned = true;

        if (startsWith ("<!--"))
            scanned = skipPast ("<!--", "-->");
        else if (startsWith ("<![CDATA["))
            scanned = skipPast ("<![CDATA[", "]]>");
        else if (startsWith ("<!"))
            return false;
        else if (startsWith ("<?"))
            scanned = depth == 0 && skipPast ("<?", "?>");
        else if (startsWith ("</"))
            scanned = scanClosingTag();
        else if (*position == '<')
            scanned = scanOpeningTag();
        else if (*position == '&')
            scanned = scanReference();
        else
            ++position;

        if (! scanned)
            return false;
    }

    return true;
}

bool XmlPrecheck::scanOpeningTag()
{
    ++position;

    if (! skipName() || ++depth > maximumDepth)
        return false;

    juce::StringArray attributeNames;

    for (;;)
    {
        skipWhitespace();

        if (startsWith ("/>"))
        {
            position += 2;
            --depth;
            return areDistinct (attributeNames);
        }

        if (*position == '>')
        {
            ++position;
            return areDistinct (attributeNames);
        }

        const auto nameStart = position;
        if (! skipName())
            return false;

        const juce::String name (nameStart, position);
        attributeNames.add (name.startsWith (base64Prefix) ? name.substring ((int) std::strlen (base64Prefix)) : name);

        skipWhitespace();
        if (*position != '=')
            return false;

        ++position;
        skipWhitespace();

        if (! scanAttributeValue())
            return false;
    }
}

bool XmlPrecheck::scanClosingTag()
{
    position += 2;

    if (--depth < 0 || ! skipName())
        return false;

    skipWhitespace();
    if (*position != '>')
        return false;

    ++position;
    return true;
}

bool XmlPrecheck::scanAttributeValue()
{
    const auto quote = *position;
    if (quote != '"' && quote != '\'')
        return false;

    ++position;

    while (*position != quote)
    {
        if (position.isEmpty() || *position == '<')
            return false;

        if (*position == '&')
        {
            if (! scanReference())
                return false;
        }
        else
        {
            ++position;
        }
    }

    ++position;
    return true;
}

bool XmlPrecheck::scanReference()
{
    ++position;

    for (const auto* entity : predefinedEntities)
    {
        if (startsWith (entity))
        {
            position += (int) std::strlen (entity);
            return true;
        }
    }

    return scanCharacterReference();
}

// "&#" and up to twelve decimal digits, or "&#x" and up to eight hex digits, then ';',
// as the parser reads them. The character must be one that text can hold (no surrogate,
// nothing beyond U+10FFFF), or it would be written back in a form no reader accepts.
bool XmlPrecheck::scanCharacterReference()
{
    if (*position != '#')
        return false;

    ++position;
    const auto hex = *position == 'x';
    if (hex)
        ++position;

    juce::int64 codePoint = 0;
    int digits = 0;

    for (; *position != ';'; ++position, ++digits)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (*position)
                               : (juce::CharacterFunctions::isDigit (*position) ? (int) (*position - '0') : -1);

        if (digit < 0 || digits == (hex ? 8 : 12))
            return false;

        codePoint = codePoint * (hex ? 16 : 10) + digit;
    }

    ++position;
    const auto isSurrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    return digits > 0 && codePoint > 0 && codePoint <= highestCodePoint && ! isSurrogate;
}

// The parser keeps an attribute given twice twice; a value tree then reads the first and
// writes the last back, so what is saved would differ from what was loaded.
bool XmlPrecheck::areDistinct (juce::StringArray& names)
{
    names.sort (false);

    for (int i = 1; i < names.size(); ++i)
        if (names[i] == names[i - 1])
            return false;

    return true;
}

bool XmlPrecheck::skipName()
{
    if (! isNameCharacter (*position))
        return false;

    while (isNameCharacter (*position))
        ++position;

    return true;
}

void XmlPrecheck::skipWhitespace()
{
    while (*position == ' ' || *position == '\t' || *position == '\r' || *position == '\n')
        ++position;
}

bool XmlPrecheck::skipPast (const char* opening, const char* closing)
{
    position += (int) std::strlen (opening);

    const auto end = position.indexOf (juce::CharPointer_ASCII (closing));
    if (end < 0)
        return false;

    position += end + (int) std::strlen (closing);
    return true;
}

bool XmlPrecheck::startsWith (const char* ascii) const
{
    const auto length = (int) std::strlen (ascii);
    return juce::CharacterFunctions::compareUpTo (position, juce::CharPointer_ASCII (ascii), length) == 0;
}

// The parser's own set: ASCII letters and digits, '_', '-', ':' and '.', and beyond
// Latin-1's control range whatever the system calls a letter or digit.
bool XmlPrecheck::isNameCharacter (juce::juce_wchar c)
{
    if (c < 128)
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';

    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
}
} // namespace qlon
