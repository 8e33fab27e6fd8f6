#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>

// Tracks the level of the dry input: a one-pole smoother of the channel-averaged
// rectified signal that rises with the attack time and falls with the release time.
// Its source buffer holds the envelope (channel 0) and the inverted envelope (channel 1).
class EnvelopeFollower
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void setParameters (float sensitivityGain, float attackInSamples, float releaseInSamples) noexcept;

    // How many of a block's first samples anyone reads: a delay time reads all of them,
    // a feedback only the first. The level runs through the whole block regardless; the
    // inverted envelope is written no further than this.
    void setSamplesRead (int count) noexcept;

    void process (const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    // Two followers of the same input in one pass: each level is a chain of dependent
    // steps, and stepping both side by side lets the two chains overlap in time. Each
    // follower ends up exactly where process would have taken it.
    static void processPair (EnvelopeFollower& first, EnvelopeFollower& second,
                             const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    float getSampleRate() const noexcept;
    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept;

private:
    template <size_t numFollowers>
    static void processTogether (const std::array<EnvelopeFollower*, numFollowers>& followers,
                                 const juce::AudioBuffer<float>& dry, int numSamples) noexcept;

    static void measureMeanMagnitude (const juce::AudioBuffer<float>& dry, float* magnitude, int numSamples) noexcept;
    void applySensitivity (const float* meanMagnitude, int numSamples) noexcept;

    juce::AudioBuffer<float> sourceBuffer;
    float attackSamples = 1.0f;
    float releaseSamples = 1.0f;
    float sensitivity = 1.0f;
    float sampleRate = 44100.0f;
    float level = 0.0f;
    int samplesRead = std::numeric_limits<int>::max();
};
