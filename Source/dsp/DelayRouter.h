#pragma once

#include "DelayLine.h"

// The ways the two delay lines can be combined, in the order of the mix-mode choices.
enum class MixMode
{
    parallel,
    serial,
    reverseSerial,
    solo1,
    solo2,
    stereoSplit,
    reverseStereoSplit
};

// Runs the two delay lines on the wet signal in the selected mix mode. Both lines run
// on every block, whether heard or not, so each keeps its memory and feedback going.
class DelayRouter
{
public:
    DelayRouter (DelayLine& first, DelayLine& second) noexcept;

    // A mode outside the mix-mode list leaves the wet signal as it is.
    void setMode (int newMode) noexcept;

    // The wet signal's first numSamples samples in place.
    void process (juce::AudioBuffer<float>& wet, int numSamples) noexcept;

    // The same, sample by sample, for callers that run the lines in one loop with other
    // work: withMix hands run the mix of the mode, a function that takes a channel and a
    // wet sample and gives the wet sample after the lines. run then calls, for every
    // sample i of the block, startSample (i) and the mix on each channel the lines have;
    // startBlock before the first mix, and finishBlock after the last sample.
    template <typename Run>
    void withMix (Run&& run) noexcept
    {
        auto& first = *delay1;
        auto& second = *delay2;

        switch (mode)
        {
            case (int) MixMode::parallel:
                run ([&] (size_t channel, float x) { return (first.processSample (channel, x) + second.processSample (channel, x)) * 0.5f; });
                break;

            case (int) MixMode::serial:
                run ([&] (size_t channel, float x) { return second.processSample (channel, first.processSample (channel, x)); });
                break;

            case (int) MixMode::reverseSerial:
                run ([&] (size_t channel, float x) { return first.processSample (channel, second.processSample (channel, x)); });
                break;

            case (int) MixMode::solo1:
                run ([&] (size_t channel, float x)
                {
                    second.processSample (channel, x);
                    return first.processSample (channel, x);
                });
                break;

            case (int) MixMode::solo2:
                run ([&] (size_t channel, float x)
                {
                    first.processSample (channel, x);
                    return second.processSample (channel, x);
                });
                break;

            // Each line runs on both channels; the left of one and the right of the other
            // are heard.
            case (int) MixMode::stereoSplit:
                run ([&] (size_t channel, float x) { return split (first, second, channel, x); });
                break;

            case (int) MixMode::reverseStereoSplit:
                run ([&] (size_t channel, float x) { return split (second, first, channel, x); });
                break;

            default:
                run ([] (size_t, float x) { return x; });
                break;
        }
    }

    void startBlock() noexcept
    {
        delay1->startBlock();
        delay2->startBlock();
    }

    void startSample (int i) noexcept
    {
        delay1->startSample (i);
        delay2->startSample (i);
    }

    void finishBlock() noexcept;

    // The channels of a block that both lines run.
    size_t channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept;

private:
    static float split (DelayLine& left, DelayLine& right, size_t channel, float x) noexcept
    {
        const auto fromLeft = left.processSample (channel, x);
        const auto fromRight = right.processSample (channel, x);
        return channel == 0 ? fromLeft : (channel == 1 ? fromRight : x);
    }

    DelayLine* delay1;
    DelayLine* delay2;
    int mode = (int) MixMode::parallel;
};
