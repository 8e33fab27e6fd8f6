#include "LFO.h"

#include "ChainsTogether.h"

#include "ScratchLength.h"
#include "SourceInversion.h"
#include "VectorLanes.h"

#include <array>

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

        return (1.0f - (float) (i - half) / (float) half) * 2.0f - 1.0f;
    }
}

float syncedRateHz (int index, float bpm)
{
    const auto cyclesPerBar = juce::isPositiveAndBelow (index, (int) syncedCyclesPerBar.size())
                                  ? syncedCyclesPerBar[(size_t) index]
                                  : 1.0f;
    const auto msPerBeat = 60000.0f / bpm;
    return 1000.0f / (msPerBeat * 4.0f / cyclesPerBar);
}

// The points of the framework's LookupTable for each wave, whose guard point after the
// last repeats the last.
LFO::LFO()
{
    const std::array<float (*) (size_t), 5> waves { sinePoint, squarePoint, sawUpPoint, sawDownPoint, trianglePoint };

    for (size_t w = 0; w < waves.size(); ++w)
    {
        for (size_t i = 0; i < tablePoints; ++i)
            tables[w][i] = waves[w] (i);

        tables[w][tablePoints] = tables[w][tablePoints - 1];
    }
}

void LFO::prepare (double newSampleRate, int maximumBlockSize)
{
    sourceBuffer.setSize (2, scratchLength (maximumBlockSize));
    sourceBuffer.clear();
    tablePointsRead.assign ((size_t) scratchLength (maximumBlockSize), 0);
    sampleRate = (float) newSampleRate;
    resetGlide();
    phase = 0.0f;
    lastPhase = 1.0f;
    heldRandom = 0.0f;
}

void LFO::setWaveAndRate (int newWave, float rateHz) noexcept
{
    if (juce::isPositiveAndNotGreaterThan (newWave, (int) LFOWave::smoothRandom))
        wave = newWave;

    rate = rateHz;
    resetGlide();
}

void LFO::setSamplesRead (int plainCount, int invertedCount) noexcept
{
    samplesRead = juce::jmax (plainCount, invertedCount);
    invertedSamplesRead = invertedCount;
}

void LFO::process (int numSamples) noexcept
{
    auto lead = beginBlock (numSamples);
    runAlone (lead);
    skipUnread (numSamples);
}

LFO::Lead LFO::beginBlock (int numSamples) noexcept
{
    const auto increment = phaseIncrement();

    if (wave == (int) LFOWave::random)
        holdRandom (numSamples, increment);
    else if (wave == (int) LFOWave::smoothRandom)
        glideRandom (numSamples, increment);

    return { *this, increment, isTableWave() ? samplesLookedUp (numSamples) : 0, numSamples };
}

// Nobody looks up the phases after the last sample read, so they are passed over in
// stretches; the phase and the phase before it come out as stepping would leave them.
void LFO::skipUnread (int numSamples) noexcept
{
    const auto steps = numSamples - samplesLookedUp (numSamples);

    if (! isTableWave() || steps <= 0)
        return;

    const auto increment = phaseIncrement();
    lastPhase = phaseAfterSteps (phase, increment, steps - 1);
    phase = advancePhase (lastPhase, increment);
}

bool LFO::isTableWave() const noexcept
{
    return wave != (int) LFOWave::random && wave != (int) LFOWave::smoothRandom;
}

float LFO::phaseIncrement() const noexcept
{
    return rate / sampleRate;
}

int LFO::samplesLookedUp (int numSamples) const noexcept
{
    return juce::jmin (numSamples, samplesRead);
}

void LFO::finishPhase (float current, float previous) noexcept
{
    phase = current;
    lastPhase = previous;
}

// The phases the lead wrote are looked up in place, four at a time, as the framework's
// LookupTable::getUnchecked reads a table.
void LFO::finishLead (float current, float previous, int lookedUp, int numSamples) noexcept
{
    finishPhase (current, previous);

    if (isTableWave())
        lookUpPhases (tables[(size_t) wave].data(), sourceBuffer.getWritePointer (0), tablePointsRead.data(), lookedUp);

    writeInverted (sourceBuffer.getReadPointer (0), sourceBuffer.getWritePointer (1), juce::jmin (numSamples, invertedSamplesRead));
}

const juce::AudioBuffer<float>& LFO::getSourceBuffer() const noexcept
{
    return sourceBuffer;
}

// A phase (never negative) maps to the index phase × points. Indices from the last point
// on all read the guard point, which repeats the last point, so limiting them to the
// last point reads the same values without leaving the table. The fractions take the
// phases' places until the values take theirs.
void LFO::lookUpPhases (const float* table, float* values, int* points, int numValues) noexcept
{
    constexpr auto numPoints = (float) tablePoints;
    constexpr auto lastPoint = numPoints - 1.0f;
    int i = 0;

    for (; i + 4 <= numValues; i += 4)
        storeLocated (atMost (loadQuad<FloatQuad> (values + i) * splat (numPoints), splat (lastPoint)), points + i, values + i);

    for (; i < numValues; ++i)
        storeLocated (juce::jmin (values[i] * numPoints, lastPoint), points + i, values + i);

    for (i = 0; i + 4 <= numValues; i += 4)
        storeQuad (values + i, interpolateAt (table, points + i, values + i));

    for (; i < numValues; ++i)
        values[i] = interpolateAt (table, points[i], values[i]);
}

// A new value is drawn on the first sample of every cycle, found by the phase wrapping.
void LFO::holdRandom (int numSamples, float increment) noexcept
{
    auto* output = sourceBuffer.getWritePointer (0);
    auto current = phase;
    auto previous = lastPhase;
    auto held = heldRandom;

    for (int i = 0; i < numSamples; ++i)
    {
        if (previous > current)
            held = nextRandomValue();

        output[i] = held;
        previous = current;
        current = advancePhase (current, increment);
    }

    phase = current;
    lastPhase = previous;
    heldRandom = held;
}

// The new value of every cycle becomes the target of a glide that lasts one cycle.
void LFO::glideRandom (int numSamples, float increment) noexcept
{
    auto* output = sourceBuffer.getWritePointer (0);
    auto current = phase;
    auto previous = lastPhase;

    for (int i = 0; i < numSamples; ++i)
    {
        if (previous > current)
        {
            heldRandom = nextRandomValue();
            smoothRandom.setTargetValue (heldRandom);
        }

        output[i] = smoothRandom.getNextValue();
        previous = current;
        current = advancePhase (current, increment);
    }

    phase = current;
    lastPhase = previous;
}

float LFO::nextRandomValue() noexcept
{
    return random.nextFloat() * 2.0f - 1.0f;
}

void LFO::resetGlide() noexcept
{
    smoothRandom.reset ((int) (sampleRate / rate));
}
