/*
 * Builds eight beats of stereo test audio by adding synthesised hits into one cleared buffer, at
 * beat positions worked out from the tempo. Each voice writes sample by sample through addPanned,
 * which sums into both channels, so overlapping hits mix rather than overwrite one another. The
 * noise comes from one Random with a fixed seed, so a given rate and tempo give the same samples
 * on every run.
 */
#include "DemoSignal.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

float decay (double seconds, double timeConstant) { return (float) std::exp (-seconds / timeConstant); }
} // namespace

juce::AudioBuffer<float> DemoSignal::generate (double sampleRate, double bpm)
{
    const auto samplesPerBeat = sampleRate * 60.0 / bpm;
    // Beat positions are rounded to the nearest sample: at 48000 Hz and 120 bpm a beat is 24000
    // samples, so beat 1.5 starts at 36000 and the whole buffer is 192000 samples, four seconds.
    const auto at = [samplesPerBeat] (double beat) { return juce::roundToInt (beat * samplesPerBeat); };

    juce::AudioBuffer<float> buffer (2, at (lengthInBeats));
    buffer.clear();
    // One generator is shared in call order, so the snares and hats draw their noise in a fixed
    // sequence.
    juce::Random random (20240611);

    // Bar one: a busy groove. Bar two: sparse hits, then the chord, with room for the echoes.
    for (const auto beat : { 0.0, 1.5, 2.0 })
        addKick (buffer, sampleRate, at (beat));

    for (const auto beat : { 1.0, 3.0, 5.0 })
        addSnare (buffer, sampleRate, at (beat), random);

    for (int eighth = 0; eighth < 8; ++eighth)
        addHat (buffer, sampleRate, at (0.5 * eighth), random);

    addKick (buffer, sampleRate, at (4.0));
    // The chord starts at beat 6 and lasts 1.5 beats, which leaves the last half beat silent.
    addChord (buffer, sampleRate, at (6.0), at (1.5));
    return buffer;
}

// A sine falling from 150 to 50 Hz under a short click.
void DemoSignal::addKick (juce::AudioBuffer<float>& buffer, double sampleRate, int start)
{
    double phase = 0.0;

    // Each voice is cut at the buffer's end, so a hit placed near it is shortened rather than
    // written past the last sample.
    for (int i = 0; start + i < buffer.getNumSamples() && i < (int) (0.5 * sampleRate); ++i)
    {
        const auto seconds = i / sampleRate;
        // The frequency changes on every sample, so the phase is accumulated rather than computed
        // from the time, which keeps the sweep continuous: 150 Hz at the start, about 87 Hz after
        // 40 ms.
        phase += twoPi * (50.0 + 100.0 * std::exp (-seconds / 0.04)) / sampleRate;
        const auto body = 0.8f * (float) std::sin (phase) * decay (seconds, 0.15);
        // The click falls to about 37 % within its first 2 ms.
        const auto click = 0.3f * decay (seconds, 0.002);
        addPanned (buffer, start + i, body + click, 0.0f);
    }
}

// Noise with a 190 Hz tone, both decaying fast.
void DemoSignal::addSnare (juce::AudioBuffer<float>& buffer, double sampleRate, int start, juce::Random& random)
{
    for (int i = 0; start + i < buffer.getNumSamples() && i < (int) (0.3 * sampleRate); ++i)
    {
        const auto seconds = i / sampleRate;
        const auto noise = 0.45f * (2.0f * random.nextFloat() - 1.0f) * decay (seconds, 0.06);
        // The frequency is fixed, so the phase can come straight from the time.
        const auto tone = 0.3f * (float) std::sin (twoPi * 190.0 * seconds) * decay (seconds, 0.04);
        addPanned (buffer, start + i, noise + tone, -0.2f);
    }
}

// Noise differentiated into its highs, very short, a little to the right.
void DemoSignal::addHat (juce::AudioBuffer<float>& buffer, double sampleRate, int start, juce::Random& random)
{
    float previous = 0.0f;

    for (int i = 0; start + i < buffer.getNumSamples() && i < (int) (0.08 * sampleRate); ++i)
    {
        const auto noise = 2.0f * random.nextFloat() - 1.0f;
        // The first difference of noise keeps its highs and removes its lows; halving it brings
        // its range of -2 to 2 back to -1 to 1.
        const auto bright = 0.5f * (noise - previous);
        previous = noise;
        addPanned (buffer, start + i, 0.3f * bright * decay (i / sampleRate, 0.015), 0.4f);
    }
}

// An A minor seventh of band-limited saw-like tones, its notes spread across the field.
void DemoSignal::addChord (juce::AudioBuffer<float>& buffer, double sampleRate, int start, int length)
{
    const double notes[] = { 220.0, 261.63, 329.63, 392.0 };
    const float pans[] = { -0.6f, 0.6f, -0.3f, 0.3f };

    for (int i = 0; start + i < buffer.getNumSamples() && i < length; ++i)
    {
        const auto seconds = i / sampleRate;
        // A 10 ms linear rise avoids a click at the onset, and it is multiplied by a decay with a
        // 0.4 s time constant; at 5 ms the envelope is about 0.49.
        const auto envelope = (float) juce::jmin (1.0, seconds / 0.01) * decay (seconds, 0.4);

        for (size_t note = 0; note < std::size (notes); ++note)
        {
            double tone = 0.0;

            // Harmonics 1 to 6 at amplitude 1/n approach a sawtooth; the top partial, 6 × 392 =
            // 2352 Hz, lies far below half of 44100 or 48000 Hz.
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                tone += std::sin (twoPi * notes[note] * harmonic * seconds) / harmonic;

            addPanned (buffer, start + i, 0.12f * envelope * (float) tone, pans[note]);
        }
    }
}

// Equal-power panning, -1 left to +1 right.
void DemoSignal::addPanned (juce::AudioBuffer<float>& buffer, int sample, float value, float pan)
{
    // A pan of -1 gives angle 0 (left only), 0 gives π/4 (both channels at 0.707), and +1 gives
    // π/2 (right only); because cos² + sin² = 1, the power is the same at every position.
    const auto angle = (pan + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    buffer.addSample (0, sample, value * std::cos (angle));
    buffer.addSample (1, sample, value * std::sin (angle));
}
