#pragma once

#include "DelayLine.h"

#include <array>

namespace qlon
{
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

// The two delay lines and the way they are combined on the wet signal. Both lines run
// on every block, whether heard or not, so each keeps its memory and feedback going.
class DelayRouter
{
public:
    // Takes effect with the next prepare, which sizes the lines' memories.
    void setMaxDelaySeconds (float seconds) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // Delay line 1 or 2, by index 0 or 1.
    DelayLine& line (size_t index) noexcept;

    // A mode outside the mix-mode list leaves the wet signal as it is.
    void setMode (int newMode) noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // How long the echoes ring on in a mode, from how long each line's ring: one line
    // after the other in series, the longer of the two side by side, and the heard line
    // alone.
    static double tailSeconds (int mode, double firstRingSeconds, double secondRingSeconds) noexcept;

private:
    using Block = juce::dsp::AudioBlock<float>;

    // Runs a line on a block in place, and gives the block.
    static Block run (DelayLine& line, Block block) noexcept;

    // A scratch buffer's block of the wet signal's size, holding a copy of it.
    static Block copyInto (juce::AudioBuffer<float>& scratch, const Block& wet) noexcept;

    // Both lines run on both channels, the left one on a copy and the right one in place;
    // the copy's left channel and the block's right channel are heard.
    void split (DelayLine& left, DelayLine& right, const Block& wet) noexcept;

    std::array<DelayLine, 2> lines;
    juce::AudioBuffer<float> firstCopy, secondCopy;
    int mode = (int) MixMode::parallel;
};
} // namespace qlon
