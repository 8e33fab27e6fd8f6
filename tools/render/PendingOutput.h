#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

// An output file that appears under its name only when it is complete: it is written
// to a temporary file beside the target and moved into place by publish(). Dropped
// unpublished, it leaves nothing behind.
class PendingOutput
{
public:
    explicit PendingOutput (const juce::File& targetFile);

    // Creates the target's folder if needed and makes sure a file can be written
    // there, so that a long render does not end in a write error.
    juce::Result prepare();

    juce::Result writeWav (const juce::AudioBuffer<float>& audio, double sampleRate);
    juce::Result writePng (const juce::Image& image);

    juce::Result publish();

private:
    juce::Result cannotWrite (const juce::String& reason) const;
    std::unique_ptr<juce::FileOutputStream> openStream();

    juce::File target;
    juce::TemporaryFile temporary;
};
