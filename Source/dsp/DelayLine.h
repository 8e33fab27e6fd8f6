#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The modulation sources a delay line can follow, in the order of the source choices.
enum class ModSource
{
    none,
    envelope1,
    envelope1Invert,
    envelope2,
    envelope2Invert,
    lfo1,
    lfo1Invert,
    lfo2,
    lfo2Invert
};

// One echo unit. Per channel a circular memory is read at a fractional, per-sample
// delay; the read is heard (through a smoothed output gain), and its damped, fed-back
// copy plus the input is saturated and written back.
class DelayLine
{
public:
    DelayLine();

    // Takes effect with the next prepare, which sizes the memory.
    void setMaxDelaySeconds (float seconds) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // The sources point at this block's first sample of a modulation channel, or are null.
    void setModulation (const float* timeSource, float timeDepth,
                        const float* feedbackSource, float feedbackDepth) noexcept;
    void setTimeMs (float ms) noexcept;
    void setFeedback (float newFeedback) noexcept;
    void setDampingHz (float hz) noexcept;
    void setAmpDecibels (float decibels) noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    using Block = juce::dsp::AudioBlock<float>;

    // Two lines, each on its own block, as process would run each: where both blocks are
    // stereo and read only what was written before them (delays longer than the block),
    // the damping filters of the two lines run side by side in one loop, so that their
    // chains of dependent steps overlap in time.
    static void processSideBySide (DelayLine& first, const Block& firstBlock,
                                   DelayLine& second, const Block& secondBlock) noexcept;

private:
    struct DampingCoefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float a1 = 0.0f;
    };

    int memoryLength() const noexcept;
    void fillDelayPerSample (int numSamples) noexcept;
    int runLengthFrom (int start, int numSamples) const noexcept;
    float blockFeedback() const noexcept;

    // A run in progress on one or more channels of a block.
    template <size_t numChannels>
    struct Run
    {
        std::array<float*, numChannels> samples, pending;
        size_t firstChannel;
        int length;
    };

    bool startBlock (const Block& block) noexcept;
    size_t channelsOf (const Block& block) const noexcept;
    bool isOneStereoRun (const Block& block) const noexcept;
    void runChannels (const Block& block) noexcept;
    void finishBlock (const Block& block) noexcept;

    template <size_t numChannels>
    void processRun (const Block& block, size_t firstChannel, int runStart, int runLength) noexcept;
    template <size_t numChannels>
    Run<numChannels> beginRun (const Block& block, size_t firstChannel, int runStart, int runLength) noexcept;
    template <size_t numChannels>
    static void damp (const std::array<float*, numChannels>& heard, const std::array<float*, numChannels>& pending,
                      const std::array<float*, numChannels>& states,
                      const std::array<DampingCoefficients, numChannels>& coefficients,
                      const std::array<float, numChannels>& feedbackGains, int length) noexcept;
    template <size_t numChannels>
    void endRun (const Run<numChannels>& run) noexcept;
    void readEchoes (const float* channelMemory, float* samples, float* inputs, int runLength) const noexcept;
    void locateReads (int writePosition, int runStart, int runLength) noexcept;
    void storeSaturated (float* channelMemory, const float* values, int writePosition, int runLength) const noexcept;

    const float* timeModSource = nullptr;
    float timeModDepth = 0.0f;
    const float* feedbackModSource = nullptr;
    float feedbackModDepth = 0.0f;

    float sampleRate = 44100.0f;
    float maxDelaySeconds = 1.0f;

    // Two guard samples beyond the circular part repeat its first two, so reading the
    // point after the last one never has to wrap.
    juce::AudioBuffer<float> memory;

    float delayTime = 441.0f;
    juce::AudioBuffer<float> delayPerSample;
    float feedback = 0.0f;
    float feedbackGain = 0.0f; // the feedback of the current block, modulation included
    std::vector<int> writePositions;

    // One first-order low-pass state per channel; all channels share the coefficients,
    // which are only redesigned when the corner or the sample rate changes.
    std::vector<float> dampingStates;
    DampingCoefficients dampingCoefficients;
    float dampingCornerHz = -1.0f;

    // tanh over -5..5 in 1024 points plus a guard point, read with linear interpolation:
    // the table and the lookup of the framework's LookupTableTransform, kept here as a
    // plain array that the sample loops read without any indirection.
    std::array<float, 1025> saturator {};
    juce::dsp::Gain<float> amp;

    // Per-run scratch: where each sample reads the memory, and what it writes back.
    std::vector<int> readPoints;
    std::vector<float> readFractions;
    juce::AudioBuffer<float> pendingWrites;
};
