#pragma once

#include "DelayRouter.h"
#include "Distortion.h"
#include "EnvelopeFollowers.h"
#include "LFO.h"
#include "MasterSection.h"

#include <array>

namespace qlon
{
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

// The whole audio path of a block, owning its stages: the envelope followers and the
// LFOs, the two delay lines in their mix mode, the distortion and the master section.
// Each stage runs through the whole block before the next one starts, in the order
// processPiece shows.
class SignalPath
{
public:
    SignalPath();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    EnvelopeFollowers& getEnvelopes() noexcept;
    LFO& getLfo (size_t index) noexcept;
    DelayRouter& getRouter() noexcept;
    DelayLine& getDelayLine (size_t index) noexcept;
    Distortion& getDistortion() noexcept;
    MasterSection& getMaster() noexcept;

    // Which source (a ModSource choice; one outside the list is none) moves a line's time
    // or feedback, and how far, in percent.
    void setTimeModulation (size_t line, int sourceChoice, float depthPercent) noexcept;
    void setFeedbackModulation (size_t line, int sourceChoice, float depthPercent) noexcept;

    // The block holds the dry input on entry and the mix of dry and wet on return.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // A delay line's settings as its parameters give them.
    struct LineSettings
    {
        float timeMs, feedbackPercent;
        int timeModSource;
        float timeModDepthPercent;
        int feedbackModSource;
        float feedbackModDepthPercent;
    };

    // How long the echoes ring on after the input stops, until they have fallen below
    // -90 dB: from each line's longest delay and its largest feedback, with their
    // modulation at full depth (a source's value reaching 1), in the mix mode. Infinite
    // when they never fall that far.
    static double tailSeconds (int mixMode, const std::array<LineSettings, 2>& lines) noexcept;

private:
    // At most the prepared maximum block size.
    void processPiece (const juce::dsp::AudioBlock<float>& io) noexcept;

    const float* sourceChannel (int sourceChoice) const noexcept;

    EnvelopeFollowers envelopes;
    std::array<LFO, 2> lfos;
    DelayRouter router;
    Distortion distortion;
    MasterSection master;
    juce::AudioBuffer<float> wetBuffer;
    size_t maximumBlockSize = 0;
};
} // namespace qlon
