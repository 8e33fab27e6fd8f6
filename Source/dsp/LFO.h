#pragma once

#include "PhaseSteps.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>
#include <vector>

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

    void prepare (double sampleRate, int maximumBlockSize);

    // A wave index outside the wave list keeps the current wave.
    void setWaveAndRate (int newWave, float rateHz) noexcept;

    // How many of a block's first samples anyone reads of the wave and of the inverted
    // wave: a delay time reads all of them, a feedback only the first. The phase and the
    // random draws run through the whole block regardless; the wave is looked up no
    // further than either channel is read, and inverted no further than it is read.
    void setSamplesRead (int plainCount, int invertedCount) noexcept;

    void process (int numSamples) noexcept;

    // A block in parts, for callers that step the chains of several sources in one loop:
    // beginBlock, then the steps of its lead and the lead's finish, then skipUnread,
    // before the LFO runs again. process does all of it in turn. The lead steps the
    // phases of the samples anyone reads (of the table waves; the random waves draw
    // through the whole block in beginBlock), looks them up and inverts them when it
    // finishes; skipUnread moves the phase on through the samples after them.
    class Lead
    {
    public:
        int length() const noexcept { return count; }

        void step (int i) noexcept
        {
            phases[i] = current;
            previous = current;
            current = advancePhase (current, increment);
        }

        void finish() noexcept { lfo->finishLead (current, previous, count, numSamples); }

    private:
        friend class LFO;

        Lead (LFO& owner, float phaseIncrement, int numSteps, int blockLength) noexcept
            : lfo (&owner), phases (owner.sourceBuffer.getWritePointer (0)), current (owner.phase),
              previous (owner.lastPhase), increment (phaseIncrement), count (numSteps), numSamples (blockLength)
        {
        }

        LFO* lfo;
        float* phases;
        float current, previous, increment;
        int count, numSamples;
    };

    [[nodiscard]] Lead beginBlock (int numSamples) noexcept;
    void skipUnread (int numSamples) noexcept;

    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

    // The random waves draw from a randomly seeded generator; a fixed seed makes their
    // sound repeatable, for comparing renders.
    void seedRandom (juce::int64 seed) noexcept { random.setSeed (seed); }

private:
    bool isTableWave() const noexcept;
    float phaseIncrement() const noexcept;
    int samplesLookedUp (int numSamples) const noexcept;
    void finishPhase (float current, float previous) noexcept;
    void finishLead (float current, float previous, int lookedUp, int numSamples) noexcept;
    static void lookUpPhases (const float* table, float* values, int* points, int numValues) noexcept;
    void holdRandom (int numSamples, float increment) noexcept;
    void glideRandom (int numSamples, float increment) noexcept;
    float nextRandomValue() noexcept;
    void resetGlide() noexcept;

    juce::AudioBuffer<float> sourceBuffer;
    std::array<std::array<float, tablePoints + 1>, 5> tables {};
    std::vector<int> tablePointsRead; // scratch: the table point below each phase looked up
    float phase = 0.0f;
    float rate = 1.0f;
    float sampleRate = 44100.0f;
    int wave = (int) LFOWave::sine;
    int samplesRead = std::numeric_limits<int>::max(); // of either channel
    int invertedSamplesRead = std::numeric_limits<int>::max();

    // The phase of the previous sample; a phase below it means a new cycle has begun.
    float lastPhase = 1.0f;

    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothRandom;
    float heldRandom = 0.0f;
};
