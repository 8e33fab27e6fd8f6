#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The audio of an input file as a stereo signal: a mono file plays on both channels,
// a file with more channels gives its first two.
struct InputAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::String error; // empty when the file was read

    static InputAudio read (const juce::File& file);
};
