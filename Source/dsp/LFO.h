#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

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

    // How many of a block's first samples anyone reads: a delay time reads all of them,
    // a feedback only the first. The phase and the random draws run through the whole
    // block regardless; the wave is looked up and inverted no further than this.
    void setSamplesRead (int count) noexcept;

    void process (int numSamples) noexcept;

    // The phase steps of a block after the last sample anyone reads (for the table waves;
    // the random waves draw through the whole block in process): a chain of dependent
    // steps that can run in the loop of other such work, so that the chains overlap in
    // time. Step i from 0 to length() - 1, then finish, before the LFO runs again.
    class Trail
    {
    public:
        Trail() = default;

        int length() const noexcept { return count; }

        void step (int) noexcept
        {
            previous = current;
            current = advance (current, increment);
        }

        void finish() noexcept
        {
            if (lfo != nullptr)
                lfo->finishPhase (current, previous);
        }

    private:
        friend class LFO;

        Trail (LFO& owner, float phase, float lastPhase, float phaseIncrement, int numSteps) noexcept
            : lfo (&owner), current (phase), previous (lastPhase), increment (phaseIncrement), count (numSteps)
        {
        }

        LFO* lfo = nullptr;
        float current = 0.0f, previous = 0.0f, increment = 0.0f;
        int count = 0;
    };

    // process, leaving the phase steps nobody reads to the trail.
    [[nodiscard]] Trail processLeavingTrail (int numSamples) noexcept;

    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

private:
    // The phase runs through 0..1 once per cycle.
    static float advance (float phase, float increment) noexcept
    {
        phase += increment;

        if (phase >= 1.0f)
            phase -= 1.0f;

        return phase;
    }

    Trail readTable (int numSamples, float increment) noexcept;
    void finishPhase (float current, float previous) noexcept;
    static void lookUpPhases (const float* table, float* values, int numValues) noexcept;
    void holdRandom (int numSamples, float increment) noexcept;
    void glideRandom (int numSamples, float increment) noexcept;
    float nextRandomValue() noexcept;
    void resetGlide() noexcept;

    juce::AudioBuffer<float> sourceBuffer;
    std::array<std::array<float, tablePoints + 1>, 5> tables {};
    float phase = 0.0f;
    float rate = 1.0f;
    float sampleRate = 44100.0f;
    int wave = (int) LFOWave::sine;
    int samplesRead = std::numeric_limits<int>::max();

    // The phase of the previous sample; a phase below it means a new cycle has begun.
    float lastPhase = 1.0f;

    juce::Random random;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothRandom;
    float heldRandom = 0.0f;
};
