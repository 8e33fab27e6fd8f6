/*
 * Reduces the input and output signals, as they pass block by block, to a min-max range per
 * channel for each stretch of samples and to a spectrum of the output at regular times, for
 * drawing in a fixed number of columns. When the stretches reach twice the column count they are
 * merged in pairs and the stretch size doubles, so memory stays bounded whatever the length. add
 * feeds the blocks, finish takes the spectra still due after the last block, and rangeAt and
 * spectrumAt read the result for each column.
 */
#include "PlotData.h"

// The transform buffer is twice fftSize, as JUCE's frequency-only transform requires.
PlotData::PlotData (int columns, juce::int64 expectedLength)
    : numColumns (columns), history ((size_t) fftSize, 0.0f), window ((size_t) fftSize), transform ((size_t) (2 * fftSize))
{
    // Leaves a stretch large enough that the expected length fills fewer than 2 × numColumns
    // stretches, so a signal of the expected length never triggers a merge.
    while (samplesPerStretch * 2 * numColumns <= expectedLength)
        samplesPerStretch *= 2;

    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
}

void PlotData::add (const juce::AudioBuffer<float>& inputBlock, const juce::AudioBuffer<float>& outputBlock, int numSamples)
{
    const juce::AudioBuffer<float>* signals[] = { &inputBlock, &outputBlock };

    for (int start = 0; start < numSamples;)
    {
        // Merging before the stretch index reaches 2 × numColumns keeps every vector below that
        // size.
        if (length / samplesPerStretch >= 2 * numColumns)
            mergeStretches();

        const auto stretch = (size_t) (length / samplesPerStretch);
        const auto stretchEnd = ((juce::int64) stretch + 1) * samplesPerStretch;
        // Each piece ends at the block's end, at the current stretch's end or at the next
        // spectrum's time, whichever comes first. A range therefore never spans two stretches, and
        // each spectrum is taken exactly on time.
        const auto count = (int) juce::jmin ((juce::int64) (numSamples - start), stretchEnd - length, nextSpectrumDue() - length);

        for (int signal = 0; signal < 2; ++signal)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& ranges = stretches[(size_t) signal][(size_t) channel];
                const auto range = signals[signal]->findMinMax (channel, start, count);

                // The first piece of a stretch appends its range and later pieces widen it, which
                // relies on stretches being entered in order.
                if (ranges.size() == stretch)
                    ranges.push_back (range);
                else
                    ranges[stretch] = ranges[stretch].getUnionWith (range);
            }
        }

        for (int i = start; i < start + count; ++i)
        {
            // The spectrum is taken from the output's mid signal, the mean of its two channels,
            // kept in a ring where historyStart is both the oldest sample and the next one to
            // overwrite.
            history[(size_t) historyStart] = 0.5f * (outputBlock.getSample (0, i) + outputBlock.getSample (1, i));
            historyStart = (historyStart + 1) % fftSize;
        }

        length += count;
        start += count;

        if (length == nextSpectrumDue())
            takeSpectrum();
    }
}

void PlotData::finish()
{
    // Pads the history with silence for each spectrum whose stretch starts before the end, so the
    // last columns get spectra too.
    while (nextSpectrum * samplesPerStretch < length)
    {
        for (auto position = length; position < nextSpectrumDue(); ++position)
        {
            history[(size_t) historyStart] = 0.0f;
            historyStart = (historyStart + 1) % fftSize;
        }

        takeSpectrum();
    }
}

juce::Range<float> PlotData::rangeAt (Signal signal, int channel, int column) const
{
    const auto& ranges = stretches[(size_t) signal][(size_t) channel];

    if (ranges.empty())
        return {};

    // Columns past the data map onto the last stretch because stretchOf clamps; all four vectors
    // grow together, so the size of the first serves for all of them.
    const auto first = stretchOf (firstSampleOf (column));
    const auto last = stretchOf (juce::jmax (firstSampleOf (column), firstSampleOf (column + 1) - 1));
    auto range = ranges[(size_t) first];

    for (auto stretch = first + 1; stretch <= last; ++stretch)
        range = range.getUnionWith (ranges[(size_t) stretch]);

    return range;
}

const std::vector<float>& PlotData::spectrumAt (int column) const
{
    static const std::vector<float> silence ((size_t) (fftSize / 2 + 1), quietestDb);

    if (spectra.empty())
        return silence;

    // Rounded to the nearest spectrum time, then clamped to the spectra taken so far.
    const auto nearest = juce::roundToInt ((double) firstSampleOf (column) / (double) samplesPerStretch);
    return spectra[(size_t) juce::jlimit (0, (int) spectra.size() - 1, nearest)];
}

int PlotData::stretchOf (juce::int64 sample) const
{
    const auto& ranges = stretches[0][0];
    return (int) juce::jmin (sample / samplesPerStretch, (juce::int64) ranges.size() - 1);
}

void PlotData::mergeStretches()
{
    for (auto& signal : stretches)
    {
        for (auto& ranges : signal)
        {
            // Pairs are joined in place and an odd last range stays alone: five ranges become
            // three, r0∪r1, r2∪r3 and r4.
            for (size_t i = 0; 2 * i < ranges.size(); ++i)
                ranges[i] = 2 * i + 1 < ranges.size() ? ranges[2 * i].getUnionWith (ranges[2 * i + 1]) : ranges[2 * i];

            ranges.resize ((ranges.size() + 1) / 2);
        }
    }

    // Only the even-indexed spectra survive, 0, 2 and 4 of five; nextSpectrum is halved rounding
    // up in the same way, 5 becoming 3.
    for (size_t i = 1; 2 * i < spectra.size(); ++i)
        spectra[i] = std::move (spectra[2 * i]);

    spectra.resize ((spectra.size() + 1) / 2);
    nextSpectrum = (nextSpectrum + 1) / 2;
    samplesPerStretch *= 2;
}

// The spectrum of the last fftSize output samples, which are centred on the next
// spectrum's time, through a Hann window.
void PlotData::takeSpectrum()
{
    std::fill (transform.begin(), transform.end(), 0.0f);

    // Read from the oldest sample on, so the window meets the samples in time order.
    for (int i = 0; i < fftSize; ++i)
        transform[(size_t) i] = window[(size_t) i] * history[(size_t) ((historyStart + i) % fftSize)];

    fft.performFrequencyOnlyForwardTransform (transform.data());

    // A full-scale sine through the Hann window peaks at a quarter of the size.
    std::vector<float> spectrum ((size_t) (fftSize / 2 + 1));

    // With an fftSize of 2048, for example, a full-scale sine's bin would be 512 and read 0 dB;
    // quietestDb is the floor for silence.
    for (size_t bin = 0; bin < spectrum.size(); ++bin)
        spectrum[bin] = juce::Decibels::gainToDecibels (transform[bin] / (fftSize / 4.0f), quietestDb);

    spectra.push_back (std::move (spectrum));
    ++nextSpectrum;
}
