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

    template <size_t numChannels>
    void processRun (const juce::dsp::AudioBlock<float>& block, size_t firstChannel,
                     int runStart, int runLength, float feedbackGain) noexcept;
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
