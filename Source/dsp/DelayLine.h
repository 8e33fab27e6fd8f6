#pragma once

#include "DecibelGain.h"
#include "VectorLanes.h"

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
    class WriteBackPair;

private:
    struct DampingCoefficients
    {
        float b0 = 1.0f;
        float b1 = 0.0f;
        float a1 = 0.0f;
    };

    // A run in progress on one or more channels of a block: the echoes heard, and the
    // values to be written back, which hold the input until the damped echoes are added.
    // Both keep the channels of a sample next to each other, so that the steps of
    // several channels load and store them together.
    template <size_t numChannels>
    struct Run
    {
        float* heard = nullptr;
        float* pending = nullptr;
        size_t firstChannel = 0;
        int length = 0;
    };

    // The damping filters of a run's channels stepped side by side, one sample at a
    // time: the damped echo times the feedback is added to the pending write. The states
    // and coefficients are copies, so that no write through a sample pointer can be one
    // of them and all of them stay in registers.
    template <size_t numChannels>
    class Damping
    {
    public:
        Damping() = default;

        Damping (const DelayLine& line, const Run<numChannels>& run) noexcept
            : heard (run.heard), pending (run.pending), coefficients (line.dampingCoefficients),
              feedbackGain (line.feedbackGain)
        {
            for (size_t c = 0; c < numChannels; ++c)
                states[c] = line.dampingStates[run.firstChannel + c];
        }

        void step (int i) noexcept
        {
            const auto frame = (size_t) i * numChannels;

            for (size_t c = 0; c < numChannels; ++c)
            {
                const auto sample = heard[frame + c];
                const auto damped = sample * coefficients.b0 + states[c];
                states[c] = sample * coefficients.b1 - damped * coefficients.a1;
                pending[frame + c] = damped * feedbackGain + pending[frame + c];
            }
        }

        void store (DelayLine& line, size_t firstChannel) const noexcept
        {
            for (size_t c = 0; c < numChannels; ++c)
                line.dampingStates[firstChannel + c] = states[c];
        }

    private:
        friend class WriteBackPair;

        const float* heard = nullptr;
        float* pending = nullptr;
        std::array<float, numChannels> states {};
        DampingCoefficients coefficients;
        float feedbackGain = 0.0f;
    };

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

    // What is left of a block once its echoes are heard: the damping filters and the
    // writing back into the memory. Their steps form a chain of dependent steps that can
    // run in the loop of other such work, so that the chains overlap in time. Step i from
    // 0 to length() - 1, then finish, before the line processes another block.
    class WriteBack
    {
    public:
        WriteBack() = default;

        int length() const noexcept { return run.length; }
        void step (int i) noexcept { damping.step (i); }

        void finish() noexcept
        {
            if (line != nullptr)
                line->finishWriteBack (run, damping);
        }

    private:
        friend class DelayLine;
        friend class WriteBackPair;

        WriteBack (DelayLine& owner, const Run<2>& stereoRun) noexcept
            : line (&owner), run (stereoRun), damping (owner, stereoRun)
        {
        }

        DelayLine* line = nullptr;
        Run<2> run;
        Damping<2> damping;
    };

    // The write-backs of two lines of the same length stepped as one, the four channels
    // in the lanes of one vector: each lane computes exactly what its line's own steps
    // would, with a fraction of the registers, so that more chains fit in one loop.
    class WriteBackPair
    {
    public:
        // The pair finishes the two write-backs it was made from, which must outlive it.
        WriteBackPair (WriteBack& first, WriteBack& second) noexcept;

        // Whether two write-backs can be stepped as a pair: both there, of equal length.
        static bool canPair (const WriteBack& first, const WriteBack& second) noexcept;

        int length() const noexcept { return count; }

        void step (int i) noexcept
        {
            const auto frame = 2 * (size_t) i;
            const auto sample = joinPairs (heard[0] + frame, heard[1] + frame);
            const auto damped = sample * b0 + states;
            states = sample * b1 - damped * a1;
            splitPairs (damped * feedbackGains + joinPairs (pending[0] + frame, pending[1] + frame),
                        pending[0] + frame, pending[1] + frame);
        }

        void finish() noexcept;

    private:
        std::array<WriteBack*, 2> lines;
        std::array<const float*, 2> heard {};
        std::array<float*, 2> pending {};
        FloatQuad states {}, b0 {}, b1 {}, a1 {}, feedbackGains {};
        int count = 0;
    };

    // process, leaving the write-back to the caller where the block is stereo and reads
    // only what was written before it (every delay longer than the block); otherwise
    // the block is processed completely and the write-back is empty. The block holds
    // the heard echoes either way.
    [[nodiscard]] WriteBack processLeavingWriteBack (const Block& block) noexcept;

    // The same, reading the input from one block and writing the echoes to another with
    // no more channels or samples.
    [[nodiscard]] WriteBack processLeavingWriteBack (const Block& input, const Block& output) noexcept;

private:
    int memoryLength() const noexcept;
    void updateDelays (int numSamples) noexcept;
    int runLengthFrom (int start, int numSamples) const noexcept;
    float blockFeedback() const noexcept;

    WriteBack readBlock (const Block& input, const Block& output) noexcept;
    bool startBlock (const Block& block) noexcept;
    size_t channelsOf (const Block& block) const noexcept;
    bool isOneStereoRun (const Block& block) const noexcept;
    void runChannels (const Block& input, const Block& output) noexcept;
    void snapDampingStates (size_t numChannels) noexcept;
    void applyAmp (const Block& block) noexcept;

    template <size_t numChannels>
    void processRun (const Block& input, const Block& output, size_t firstChannel, int runStart, int runLength) noexcept;
    template <size_t numChannels>
    Run<numChannels> beginRun (const Block& input, const Block& output, size_t firstChannel, int runStart, int runLength) noexcept;
    template <size_t numChannels>
    void endRun (const Run<numChannels>& run) noexcept;
    void finishWriteBack (const Run<2>& run, const Damping<2>& damping) noexcept;
    template <size_t numChannels>
    void readEchoes (const Run<numChannels>& run, const std::array<const float*, numChannels>& inputs,
                     const std::array<float*, numChannels>& outputs) const noexcept;
    void locateReads (int writePosition, int runStart, int runLength) noexcept;
    template <typename DelayAt>
    void locateReadsWith (int writePosition, int runLength, DelayAt delayAt) noexcept;
    template <size_t numChannels>
    void storeSaturated (const Run<numChannels>& run, int writePosition) noexcept;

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
    float steadyDelay = 441.0f; // the delay of every sample of a block without time modulation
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
    DecibelGain ampGain;
    float echoGain = 1.0f; // the amp where it holds still over the block, 1 where it ramps

    // Per-run scratch: where each sample reads the memory (and then where each value it
    // writes back falls in the saturator's table), what it writes back, and the echoes
    // its damping filters take, channels interleaved.
    std::vector<int> readPoints;
    std::vector<float> readFractions;
    std::vector<float> pendingWrites;
    std::vector<float> heardEchoes;
};
