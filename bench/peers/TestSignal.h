#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The benchmark's input: a sine sweep across the whole audible range under bursts of
// noise, never silent, so that no contender can take a shortcut for silence or for
// a denormal-free idle state.
class TestSignal
{
public:
    static juce::AudioBuffer<float> generate (double sampleRate, double seconds);
};
