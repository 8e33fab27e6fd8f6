/*
 * Accumulates the peak and the sum of squares over every sample of every channel, then reports
 * both in dBFS.
 */
#include "SignalLevels.h"

#include <cmath>

namespace
{
constexpr float silenceDb = -200.0f;

juce::String decibelText (float decibels)
{
    return decibels <= silenceDb ? juce::String ("-inf") : juce::String (decibels, 1);
}
} // namespace

void SignalLevels::add (const juce::AudioBuffer<float>& signal, int numSamples)
{
    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
    {
        const auto* samples = signal.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            // The squares are summed in double, so hours of samples lose little precision.
            sumOfSquares += (double) samples[i] * samples[i];
            peak = juce::jmax (peak, std::abs (samples[i]));
        }
    }

    numValues += (juce::int64) signal.getNumChannels() * numSamples;
}

juce::String SignalLevels::describe() const
{
    // jmax makes an empty signal read as silence. Zero gain maps to silenceDb, which prints as
    // -inf.
    const auto rms = (float) std::sqrt (sumOfSquares / (double) juce::jmax ((juce::int64) 1, numValues));
    return "peak " + decibelText (juce::Decibels::gainToDecibels (peak, silenceDb)) + " dBFS, RMS "
         + decibelText (juce::Decibels::gainToDecibels (rms, silenceDb)) + " dBFS";
}
