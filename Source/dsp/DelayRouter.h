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

    void prepare (int maximumBlockSize, int numChannels);

    // A mode outside the mix-mode list leaves the wet signal as it is.
    void setMode (int newMode) noexcept;
    void process (juce::AudioBuffer<float>& wet, int numSamples) noexcept;

    // The write-backs of delay 1 and delay 2 (see DelayLine::processLeavingWriteBack).
    using WriteBacks = std::array<DelayLine::WriteBack, 2>;

    // process, leaving each line's write-back to the caller.
    [[nodiscard]] WriteBacks processLeavingWriteBacks (juce::AudioBuffer<float>& wet, int numSamples) noexcept;

private:
    using Block = juce::dsp::AudioBlock<float>;

    WriteBacks runOnCopies (const Block& wet, const Block& copyA, const Block& copyB) noexcept;
    static void takeAverage (const Block& block, const Block& other) noexcept;
    static void takeChannels (const Block& wet, const Block& left, const Block& right) noexcept;

    juce::AudioBuffer<float> tempA;
    juce::AudioBuffer<float> tempB;
    DelayLine* delay1;
    DelayLine* delay2;
    int mode = (int) MixMode::parallel;
};
