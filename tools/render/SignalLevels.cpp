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

SignalLevels SignalLevels::of (const juce::AudioBuffer<float>& signal)
{
    double sumOfSquares = 0.0;
    float peak = 0.0f;

    for (int channel = 0; channel < signal.getNumChannels(); ++channel)
    {
        const auto* samples = signal.getReadPointer (channel);

        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            sumOfSquares += (double) samples[i] * samples[i];
            peak = juce::jmax (peak, std::abs (samples[i]));
        }
    }

    const auto count = juce::jmax (1, signal.getNumChannels() * signal.getNumSamples());
    const auto rms = (float) std::sqrt (sumOfSquares / count);
    return { juce::Decibels::gainToDecibels (peak, silenceDb), juce::Decibels::gainToDecibels (rms, silenceDb) };
}

juce::String SignalLevels::describe() const
{
    return "peak " + decibelText (peakDb) + " dBFS, RMS " + decibelText (rmsDb) + " dBFS";
}
