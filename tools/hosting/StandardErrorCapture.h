#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// Holds back what this process writes to its standard error while it lives, in an
// unnamed temporary file, and hands it over as text: the LV2 library the framework
// hosts with (lilv) prints its warnings there itself, with no way to ask it not to.
// Used on the message thread around the calls into that library, never around audio.
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();

    // Gives standard error back and returns what was written meanwhile. When it could
    // not be held back, nothing was, and the text is empty.
    juce::String finish();

private:
    std::FILE* capture = nullptr;
    int savedDescriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (StandardErrorCapture)
};
