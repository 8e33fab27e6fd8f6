#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few seconds of stereo test material made in code: two bars of drum-like hits
// (kick, snare, hi-hat) and a short chord, spaced so that echoes, feedback and
// modulation are heard between them.
class DemoSignal
{
public:
    static juce::AudioBuffer<float> generate (double sampleRate, double bpm);

    static constexpr int lengthInBeats = 8;

private:
    static void addKick (juce::AudioBuffer<float>& buffer, double sampleRate, int start);
    static void addSnare (juce::AudioBuffer<float>& buffer, double sampleRate, int start, juce::Random& random);
    static void addHat (juce::AudioBuffer<float>& buffer, double sampleRate, int start, juce::Random& random);
    static void addChord (juce::AudioBuffer<float>& buffer, double sampleRate, int start, int length);
    static void addPanned (juce::AudioBuffer<float>& buffer, int sample, float value, float pan);
};
