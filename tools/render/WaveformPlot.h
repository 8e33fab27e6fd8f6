#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

// A picture of a render, to look at instead of listening: the input's and the
// output's waveforms on one time axis (left channel above the centre line, right
// below), and the output's spectrogram on a logarithmic frequency axis.
class WaveformPlot
{
public:
    static juce::Image draw (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate);

    static constexpr int width = 1400;
    static constexpr int height = 900;

private:
    static void drawWaveform (juce::Graphics& g,
                              const juce::AudioBuffer<float>& signal,
                              juce::Rectangle<int> area,
                              juce::Colour colour);
    static void drawSpectrogram (juce::Image& image, const juce::AudioBuffer<float>& signal, juce::Rectangle<int> area, double sampleRate);
    static void drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds);
    static void drawFrequencyAxis (juce::Graphics& g, juce::Rectangle<int> area, double sampleRate);
    static juce::Colour heat (float proportion);
};
