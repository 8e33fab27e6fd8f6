#pragma once

#include "PlotData.h"

#include <juce_graphics/juce_graphics.h>

// A picture of a render, to look at instead of listening: the input's and the
// output's waveforms on one time axis (left channel above the centre line, right
// below), and the output's spectrogram on a logarithmic frequency axis.
class WaveformPlot
{
public:
    static juce::Image draw (const PlotData& data, double sampleRate);

    static constexpr int width = 1400;
    static constexpr int height = 900;

    // Room beside the plots for the axes' labels.
    static constexpr int margin = 48;
    static constexpr int axisGap = 12;

    // The columns of the waveforms and the spectrogram, the width of the data to gather.
    static constexpr int plotColumns = width - 2 * margin - axisGap;

private:
    static void drawWaveform (juce::Graphics& g,
                              const PlotData& data,
                              PlotData::Signal signal,
                              juce::Rectangle<int> area,
                              juce::Colour colour);
    static void drawSpectrogram (juce::Image& image, const PlotData& data, juce::Rectangle<int> area, double sampleRate);
    static void drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds);
    static void drawFrequencyAxis (juce::Graphics& g, juce::Rectangle<int> area, double sampleRate);
    static juce::Colour heat (float proportion);
};
