/*
 * Builds a stereo buffer holding one exponential sine sweep from 20 Hz to 20 kHz on both channels,
 * plus separate noise on each channel.
 */
#include "TestSignal.h"

#include <cmath>

juce::AudioBuffer<float> TestSignal::generate (double sampleRate, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    juce::AudioBuffer<float> signal (2, length);
    // A fixed seed makes the noise identical for every contender and every run.
    juce::Random random (48000);

    constexpr double lowestHz = 20.0, highestHz = 20000.0;
    const auto sweepRate = std::log (highestHz / lowestHz) / seconds;
    const auto burstEvery = (int) (0.5 * sampleRate);
    double phase = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // Accumulating the phase from the instantaneous frequency keeps the sweep continuous; 60 s
        // gives a sweep rate of ln 1000 / 60, about 0.115 per second.
        phase += juce::MathConstants<double>::twoPi * lowestHz * std::exp (sweepRate * t) / sampleRate;
        const auto sweep = 0.25f * (float) std::sin (phase);

        // A 150 ms burst of noise every half second, decaying from -6 dBFS.
        const auto intoBurst = i % burstEvery;
        const auto burst = intoBurst < (int) (0.15 * sampleRate) ? 0.5f * (float) std::exp (-intoBurst / (0.04 * sampleRate)) : 0.0f;

        signal.setSample (0, i, sweep + burst * (2.0f * random.nextFloat() - 1.0f));
        signal.setSample (1, i, sweep + burst * (2.0f * random.nextFloat() - 1.0f));
    }

    return signal;
}
