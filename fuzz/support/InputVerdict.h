#pragma once

#include <juce_core/juce_core.h>

// The fuzz targets' own reading of what the plug-in may do with one input, written from
// the documented rules with the framework's parser rather than with the plug-in's own
// checks, so that the two can disagree.
//
// The plug-in must refuse a state block without the magic number or with a length that
// is not positive, text that is not UTF-8 or does not parse, a root that is not ours, a
// document type declaration, or nesting deeper than it allows. Any other document it
// may still refuse for being too irregular to check, but if it applies it, it must
// apply exactly that document. A few texts are not judged at all, because the
// framework's parser fails on them itself: one with a processing instruction past its
// start (inside an element the parser can loop on it for ever) and one that ends inside
// a hexadecimal character reference (the parser reads past its end). The harness does
// not parse those; the plug-in has to cope, and a hang or a bad read there is a finding.
class InputVerdict
{
public:
    enum Kind
    {
        mustRefuse,
        mayApply,
        unjudged
    };

    static InputVerdict forStateBlock (const juce::uint8* data, size_t size);
    static InputVerdict forText (const char* text, size_t size);

    Kind kind = mustRefuse;
    std::unique_ptr<juce::XmlElement> document;

private:
    static int depthOf (const juce::XmlElement&);
};
