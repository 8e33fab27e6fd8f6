/*
 * Draws a PlotData as one image: the input and output waveforms, each channel in its own half of a
 * panel, then the output's spectrogram on a logarithmic frequency scale with time and frequency
 * axes. draw lays out the rows from top to bottom and hands each area to a helper. The helpers
 * pass each pixel's offset within its panel to rangeAt or spectrumAt as the column.
 */
#include "WaveformPlot.h"

#include <cmath>

namespace
{
const auto background = juce::Colour (0xff14161a);
const auto panel = juce::Colour (0xff1d2026);
const auto gridLine = juce::Colour (0xff343842);
const auto caption = juce::Colour (0xffc8ccd4);

constexpr double lowestHz = 30.0;

// Draws the title in a 22-pixel strip above the area, fills the rest with the panel colour, and
// returns the rest for the caller to draw in.
juce::Rectangle<int> titled (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
{
    g.setColour (caption);
    g.setFont (15.0f);
    g.drawText (title, area.removeFromTop (22), juce::Justification::centredLeft);
    g.setColour (panel);
    g.fillRect (area);
    return area;
}
} // namespace

juce::Image WaveformPlot::draw (const PlotData& data, double sampleRate)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    auto area = juce::Rectangle<int> (width, height).reduced (margin, 16);
    area.removeFromLeft (axisGap);
    const auto seconds = (double) data.getLength() / sampleRate;
    // The height left after three 30-pixel gaps is split into four shares. Each waveform row takes
    // one share, and the spectrogram takes what remains, less 24 pixels kept below it for the time
    // labels.
    const auto rowHeight = (area.getHeight() - 3 * 30) / 4;

    const auto inputArea = titled (g, area.removeFromTop (rowHeight + 22), "Input");
    drawWaveform (g, data, PlotData::input, inputArea, juce::Colour (0xff5fa8ff));
    area.removeFromTop (8);

    const auto outputArea = titled (g, area.removeFromTop (rowHeight + 22), "Output");
    drawWaveform (g, data, PlotData::output, outputArea, juce::Colour (0xffff9a3c));
    drawTimeAxis (g, outputArea, seconds);
    area.removeFromTop (30);

    const auto spectrogramArea = titled (g, area.removeFromTop (area.getHeight() - 24), "Output spectrogram (30 Hz to Nyquist, -100 to 0 dBFS)");
    drawSpectrogram (image, data, spectrogramArea, sampleRate);
    drawFrequencyAxis (g, spectrogramArea, sampleRate);
    drawTimeAxis (g, spectrogramArea, seconds);
    return image;
}

// Each pixel column shows the lowest and highest sample of the stretch it covers.
void WaveformPlot::drawWaveform (juce::Graphics& g,
                                 const PlotData& data,
                                 PlotData::Signal signal,
                                 juce::Rectangle<int> area,
                                 juce::Colour colour)
{
    const auto halfHeight = area.getHeight() / 2;

    g.setColour (gridLine);
    g.drawHorizontalLine (area.getCentreY(), (float) area.getX(), (float) area.getRight());
    g.setColour (colour);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Channel 0 takes the upper half of the panel and channel 1 the lower half. Samples are
        // clamped to -1..1, so a clipping signal stays inside its lane.
        const auto lane = area.withHeight (halfHeight).withY (area.getY() + channel * halfHeight);

        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto range = data.rangeAt (signal, channel, x);
            const auto top = lane.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * (float) lane.getHeight() / 2.0f;
            const auto bottom = lane.getCentreY() - juce::jlimit (-1.0f, 1.0f, range.getStart()) * (float) lane.getHeight() / 2.0f;
            // At least one pixel tall, so a silent stretch still shows as a line at the lane's
            // centre.
            g.drawVerticalLine (lane.getX() + x, top, juce::jmax (top + 1.0f, bottom));
        }
    }
}

void WaveformPlot::drawSpectrogram (juce::Image& image, const PlotData& data, juce::Rectangle<int> area, double sampleRate)
{
    const auto nyquist = sampleRate / 2.0;
    constexpr auto quietestDb = PlotData::quietestDb;

    for (int x = 0; x < area.getWidth(); ++x)
    {
        const auto& spectrum = data.spectrumAt (x);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            const auto proportionUp = 1.0 - (double) y / area.getHeight();
            // Rows map to frequency logarithmically, from 30 Hz at the bottom row to Nyquist at
            // the top, and each row takes the nearest bin. For example, 1000 Hz at 48000 Hz with
            // 2048 points is 42.67, which rounds to bin 43.
            const auto hz = lowestHz * std::pow (nyquist / lowestHz, proportionUp);
            const auto bin = juce::jlimit (0, PlotData::fftSize / 2, juce::roundToInt (hz / sampleRate * PlotData::fftSize));
            // -100 dBFS maps to 0 and 0 dBFS maps to 1, clamped at both ends; -40 dBFS gives 0.6.
            const auto level = (spectrum[(size_t) bin] - quietestDb) / -quietestDb;
            image.setPixelAt (area.getX() + x, area.getY() + y, heat (juce::jlimit (0.0f, 1.0f, level)));
        }
    }
}

// A mark every round number of seconds or minutes, a dozen at the most, however long
// the render.
void WaveformPlot::drawTimeAxis (juce::Graphics& g, juce::Rectangle<int> area, double seconds)
{
    constexpr int mostMarks = 12;
    double step = 1.0;

    // The first step giving at most twelve marks is kept. A 95 s render rejects 1, 2 and 5 (19
    // marks at 5) and takes 10, marking 0 to 90 s.
    for (const auto candidate : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0, 7200.0 })
    {
        step = candidate;

        if (seconds / step <= mostMarks)
            break;
    }

    g.setFont (12.0f);

    for (double t = 0.0; t <= seconds; t += step)
    {
        const auto x = area.getX() + (int) (t / seconds * area.getWidth());
        // From 60 s steps upward the labels read in minutes, so a 300 s step labels 0, 5, 10 min.
        const auto label = step >= 60.0 ? juce::String (juce::roundToInt (t / 60.0)) + " min" : juce::String (juce::roundToInt (t)) + " s";
        g.setColour (gridLine);
        g.drawVerticalLine (x, (float) area.getBottom(), (float) area.getBottom() + 4.0f);
        g.setColour (caption);
        g.drawText (label, x - 30, area.getBottom() + 4, 60, 16, juce::Justification::centred);
    }
}

void WaveformPlot::drawFrequencyAxis (juce::Graphics& g, juce::Rectangle<int> area, double sampleRate)
{
    const auto nyquist = sampleRate / 2.0;
    g.setFont (12.0f);
    g.setColour (caption);

    for (const auto hz : { 100.0, 1000.0, 10000.0 })
    {
        // The inverse of the spectrogram's row mapping. 1000 Hz at 48000 Hz sits log(33.3) /
        // log(800) ≈ 0.52 of the way up.
        const auto proportionUp = std::log (hz / lowestHz) / std::log (nyquist / lowestHz);
        const auto y = area.getBottom() - (int) (proportionUp * area.getHeight());
        // The labels are right-aligned in the left margin, outside the panel.
        g.drawText (hz >= 1000.0 ? juce::String (juce::roundToInt (hz / 1000.0)) + "k" : juce::String (juce::roundToInt (hz)),
                    area.getX() - margin - 8, y - 8, margin, 16, juce::Justification::centredRight);
    }
}

// Dark blue through purple and orange to pale yellow, as levels rise.
juce::Colour WaveformPlot::heat (float proportion)
{
    static const juce::Colour stops[] = { juce::Colour (0xff0b0c1a), juce::Colour (0xff4a1670),
                                          juce::Colour (0xffc63d4f), juce::Colour (0xfff89a2c),
                                          juce::Colour (0xfffcf4a6) };
    // The proportion is scaled over the four gaps between the five stops. index is capped at 3, so
    // 1.0 blends fully into the last stop rather than reading past the array. For example, 0.6
    // scales to 2.4, which lies 40% of the way from the third stop to the fourth.
    const auto scaled = proportion * (float) (std::size (stops) - 1);
    const auto index = juce::jmin ((int) scaled, (int) std::size (stops) - 2);
    return stops[index].interpolatedWith (stops[index + 1], scaled - (float) index);
}
