#pragma once

#include <juce_core/juce_core.h>

namespace qlon
{
// Reads an XML text without recursing, to find how deep its elements nest, before the
// framework's parser, which recurses once per level and has no limit of its own, is
// let near it.
//
// It reads plain XML the way that parser does: tags with quoted attribute values,
// closing tags, comments, CDATA sections, the five predefined entities, character
// references, and processing instructions before the root element. Everything else it
// refuses, because that is where the parser goes wrong or its reading could part from
// this one: a document type declaration (whose entities the parser expands without
// limit), a processing instruction inside an element (followed by text, the parser
// reads it again and again for ever), any other entity (an unknown one whose name
// starts with '<' is parsed again as elements), markup inside an attribute value, a
// malformed tag or one that gives an attribute twice, or a closing tag with nothing
// open.
class XmlPrecheck
{
public:
    // True when the text is plain XML whose elements nest at most this deep.
    static bool accepts (const juce::String& text, int depthLimit);

private:
    XmlPrecheck (const juce::String& text, int depthLimit);

    bool scanDocument();
    bool scanOpeningTag();
    bool scanClosingTag();
    bool scanAttributeValue();
    bool scanReference();
    bool scanCharacterReference();
    bool skipName();
    void skipWhitespace();
    bool skipPast (const char* opening, const char* closing);
    bool startsWith (const char* ascii) const;

    static bool isNameCharacter (juce::juce_wchar);
    static bool areDistinct (juce::StringArray& names);

    juce::String::CharPointerType position;
    const int maximumDepth;
    int depth = 0;
};
} // namespace qlon
