#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// What a picture of a render needs, gathered while the render streams, so that the
// picture costs the same memory for a minute as for hours: each channel's lowest and
// highest sample over consecutive stretches of the input and the output, and the
// output's spectrum around the start of each stretch. Whenever the stretches would
// outnumber twice the picture's columns, neighbours merge into stretches twice as long
// and every other spectrum is dropped.
class PlotData
{
public:
    // The expected length lets the stretches start about as long as they will end,
    // sparing spectra that would be dropped; any length works.
    PlotData (int numColumns, juce::int64 expectedLength);

    // The next samples of the input (with the silence played after it) and the output.
    void add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples);

    // Takes the spectra that are still missing, as if silence followed the end.
    void finish();

    juce::int64 getLength() const { return length; }

    enum Signal
    {
        input,
        output
    };

    // The lowest and highest sample of a channel over the time the column shows.
    juce::Range<float> rangeAt (Signal signal, int channel, int column) const;

    // The output's spectrum in dBFS, one value per bin, nearest to the time the column shows.
    const std::vector<float>& spectrumAt (int column) const;

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr float quietestDb = -100.0f;

private:
    juce::int64 firstSampleOf (int column) const { return (juce::int64) column * length / numColumns; }
    int stretchOf (juce::int64 sample) const;
    void mergeStretches();
    void takeSpectrum();
    juce::int64 nextSpectrumDue() const { return nextSpectrum * samplesPerStretch + fftSize / 2; }

    const int numColumns;
    juce::int64 length = 0;
    juce::int64 samplesPerStretch = 1;
    std::array<std::array<std::vector<juce::Range<float>>, 2>, 2> stretches; // [signal][channel]

    // The output's last fftSize samples (the mean of both channels), oldest first from historyStart.
    std::vector<float> history;
    int historyStart = 0;
    std::vector<std::vector<float>> spectra;
    juce::int64 nextSpectrum = 0;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> transform;
};
