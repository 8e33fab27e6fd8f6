/*
 * Generates a low-frequency wave, sample by sample, into a two-channel buffer. Five waves are read
 * from tables built at construction, and two random waves draw a new value each time the phase
 * wraps. process picks the wave's value function and hands it to processWith, which fills channel
 * 0 and then derives the inverted channel 1. Phase, previous phase, held value and glide carry
 * over between blocks. prepare must run before process, and process's sample count may not exceed
 * the prepared maximum block size.
 */
#include "LFO.h"

#include <array>

namespace qlon
{
namespace
{
    constexpr auto tablePoints = LFO::tablePoints;

    // Cycles per bar of the synced-rate choices, slowest first.
    constexpr std::array<float, 25> syncedCyclesPerBar {
        0.125f, 0.25f, 0.5f, 1.0f,
        3.0f, 2.0f, 1.5f,
        6.0f, 4.0f, 3.0f,
        12.0f, 8.0f, 6.0f,
        24.0f, 16.0f, 12.0f,
        48.0f, 32.0f, 24.0f,
        96.0f, 64.0f, 48.0f,
        192.0f, 128.0f, 96.0f
    };

    float sinePoint (size_t i)
    {
        return std::sin ((float) i * (juce::MathConstants<float>::twoPi / (float) tablePoints));
    }

    float squarePoint (size_t i)
    {
        return i < tablePoints / 2 ? -1.0f : 1.0f;
    }

    float sawUpPoint (size_t i)
    {
        return ((float) i / (float) tablePoints) * 2.0f - 1.0f;
    }

    float sawDownPoint (size_t i)
    {
        return (1.0f - (float) i / (float) tablePoints) * 2.0f - 1.0f;
    }

    float trianglePoint (size_t i)
    {
        constexpr auto half = tablePoints / 2;

        if (i < half)
            return ((float) i / (float) half) * 2.0f - 1.0f;

        // The falling half: at i = 512 the value is 1, and at the last point it is just above -1.
        return (1.0f - (float) (i - half) / (float) half) * 2.0f - 1.0f;
    }
}

float syncedRateHz (int index, float bpm)
{
    const auto cyclesPerBar = juce::isPositiveAndBelow (index, (int) syncedCyclesPerBar.size())
                                  ? syncedCyclesPerBar[(size_t) index]
                                  : 1.0f;
    const auto msPerBeat = 60000.0f / bpm;
    // Assumes four beats to a bar: at 120 bpm, a 500 ms beat, a 2000 ms bar and one cycle per bar
    // give 0.5 Hz.
    return 1000.0f / (msPerBeat * 4.0f / cyclesPerBar);
}

// The points of the framework's LookupTable for each wave, whose guard point after the
// last repeats the last.
LFO::LFO()
{
    // Listed in the order of the first five LFOWave values, so a wave index selects its own table.
    const std::array<float (*) (size_t), 5> waves { sinePoint, squarePoint, sawUpPoint, sawDownPoint, trianglePoint };

    for (size_t w = 0; w < waves.size(); ++w)
    {
        for (size_t i = 0; i < tablePoints; ++i)
            tables[w][i] = waves[w] (i);

        tables[w][tablePoints] = tables[w][tablePoints - 1];
    }
}

void LFO::prepare (const juce::dsp::ProcessSpec& spec)
{
    sourceBuffer.setSize (2, (int) spec.maximumBlockSize);
    sampleRate = (float) spec.sampleRate;
    phaseIncrement = rateHz / sampleRate;
    // Sets the glide length for the new sample rate and ends any glide, before reset pins the
    // smoother to its target.
    resetGlide();
    reset();
}

void LFO::reset() noexcept
{
    sourceBuffer.clear();
    smoothRandom.setCurrentAndTargetValue (smoothRandom.getTargetValue());
    phase = 0.0f;
    // It is above phase 0, so the first sample counts as the start of a cycle.
    lastPhase = 1.0f;
    heldRandom = 0.0f;
}

void LFO::setWave (int newWave) noexcept
{
    if (! juce::isPositiveAndNotGreaterThan (newWave, (int) LFOWave::smoothRandom) || newWave == wave)
        return;

    wave = newWave;
    resetGlide();
}

void LFO::setRateHz (float newRateHz) noexcept
{
    rateHz = newRateHz;
    phaseIncrement = rateHz / sampleRate;
}

void LFO::process (int numSamples) noexcept
{
    switch (wave)
    {
        // "RANDOM" holds a new value for each cycle.
        case (int) LFOWave::random:
        {
            auto held = heldRandom;
            processWith (numSamples, [&] (float, bool cycleBegun)
            {
                if (cycleBegun)
                    held = nextRandomValue();

                return held;
            });
            heldRandom = held;
            break;
        }

        // "SMOOTH RANDOM" glides from where it is to a new value for each cycle, in a
        // straight line over one period at the rate of the moment the cycle begins.
        case (int) LFOWave::smoothRandom:
        {
            auto held = heldRandom;
            auto glide = smoothRandom;
            const auto glideSamples = samplesPerCycle();
            processWith (numSamples, [&] (float, bool cycleBegun)
            {
                if (cycleBegun)
                {
                    held = nextRandomValue();
                    const auto from = glide.getCurrentValue();
                    // Resetting the length ends the ramp at its target, so the current value is
                    // read first and restored after; the new glide then starts where the old one
                    // stood.
                    glide.reset (glideSamples);
                    glide.setCurrentAndTargetValue (from);
                    glide.setTargetValue (held);
                }

                return glide.getNextValue();
            });
            heldRandom = held;
            smoothRandom = glide;
            break;
        }

        default:
            processWith (numSamples, [&table = tables[(size_t) wave]] (float samplePhase, bool) { return lookUp (table, samplePhase); });
            break;
    }
}

const juce::AudioBuffer<float>& LFO::getSourceBuffer() const noexcept
{
    return sourceBuffer;
}

float LFO::nextRandomValue() noexcept
{
    // nextFloat lies in 0..1 and is mapped here to -1..1.
    return random.nextFloat() * 2.0f - 1.0f;
}

// Ends the glide in progress at its target.
void LFO::resetGlide() noexcept
{
    smoothRandom.reset (samplesPerCycle());
}

int LFO::samplesPerCycle() const noexcept
{
    // The result is truncated: 48 kHz at 2 Hz gives 24000.
    return (int) (sampleRate / rateHz);
}
} // namespace qlon
