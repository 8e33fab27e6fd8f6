#pragma once

#include "SourceInversion.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace qlon
{
// The LFO waveforms, in the order of the wave choices.
enum class LFOWave
{
    sine,
    square,
    sawUp,
    sawDown,
    triangle,
    random,
    smoothRandom
};

// The rate in Hz of a tempo-synced choice (index into the synced-rate list) at a tempo;
// an index outside the list gives one cycle per bar.
float syncedRateHz (int index, float bpm);

// A free-running low-frequency oscillator. Its source buffer holds the wave in -1..1
// (channel 0) and the inverted wave, 1 - (wave limited to 0..1) (channel 1).
class LFO
{
public:
    static constexpr size_t tablePoints = 1024;

    LFO();

    void prepare (const juce::dsp::ProcessSpec& spec);

    // The phase back to the start of a cycle, the source buffer silent, and the random
    // waves drawing a new value on the next sample.
    void reset() noexcept;

    // A wave index outside the wave list keeps the current wave. A change of wave ends a
    // "SMOOTH RANDOM" glide in progress at its target; a change of rate does not, and
    // the next glide takes one period at the new rate.
    void setWave (int newWave) noexcept;
    void setRateHz (float newRateHz) noexcept;

    // The source buffer's first numSamples samples follow the wave: each sample's value
    // comes from the phase the sample starts at, then the phase moves on by the increment
    // of the block's rate. The wave is chosen once for the block.
    void process (int numSamples) noexcept;

    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

    // The random waves draw from a randomly seeded generator; a fixed seed makes their
    // sound repeatable, for comparing renders.
    void seedRandom (juce::int64 seed) noexcept { random.setSeed (seed); }

private:
    // The loop of process for one wave: valueAt gives a sample's value from its phase
    // and whether a new cycle begins with it, which is when the phase is below the
    // previous sample's, having wrapped.
    template <typename ValueAt>
    void processWith (int numSamples, ValueAt valueAt) noexcept
    {
        auto* plain = sourceBuffer.getWritePointer (0);
        const auto increment = phaseIncrement;
        auto samplePhase = phase;
        auto previousPhase = lastPhase;

        for (int i = 0; i < numSamples; ++i)
        {
            plain[i] = valueAt (samplePhase, previousPhase > samplePhase);
            previousPhase = samplePhase;
            samplePhase = advancedPhase (samplePhase, increment);
        }

        phase = samplePhase;
        lastPhase = previousPhase;
        invertSource (plain, sourceBuffer.getWritePointer (1), (size_t) numSamples);
    }

    // The phase runs through 0..1 once per cycle; a phase that reaches 1 drops back by 1.
    static float advancedPhase (float current, float increment) noexcept
    {
        current += increment;
        return current >= 1.0f ? current - 1.0f : current;
    }

    // A phase (never negative) read from a table as the framework's LookupTable reads it;
    // the last point and the guard point after it hold the same value, so no index needs
    // to go past the last point.
    static float lookUp (const std::array<float, tablePoints + 1>& table, float samplePhase) noexcept
    {
        const auto index = std::min (samplePhase * (float) tablePoints, (float) (tablePoints - 1));
        const auto point = (int) index;
        const auto fraction = index - (float) point;
        return table[(size_t) point] + fraction * (table[(size_t) point + 1] - table[(size_t) point]);
    }

    float nextRandomValue() noexcept;
    void resetGlide() noexcept;
    int samplesPerCycle() const noexcept;

    juce::AudioBuffer<float> sourceBuffer;
    std::array<std::array<float, tablePoints + 1>, 5> tables {};
    float phase = 0.0f;
    float rateHz = 1.0f;
    float sampleRate = 44100.0f;
    float phaseIncrement = rateHz / sampleRate;
    int wave = (int) LFOWave::sine;

    // The phase of the previous sample; 1 before the first, so that the random waves draw
    // on the first sample after a prepare.
    float lastPhase = 1.0f;

    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothRandom;
    float heldRandom = 0.0f;
};
} // namespace qlon
