/*
 * Combines the two delay lines on the wet signal in the arrangement the mode picks, working in
 * place on the output block. prepare sizes two scratch buffers, and process copies the wet signal
 * into one of them wherever a line must run on the same input as the other without writing the
 * block. Every listed mode runs both lines.
 */
#include "DelayRouter.h"

namespace qlon
{
void DelayRouter::setMaxDelaySeconds (float seconds) noexcept
{
    for (auto& delayLine : lines)
        delayLine.setMaxDelaySeconds (seconds);
}

void DelayRouter::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& delayLine : lines)
        delayLine.prepare (spec);

    // The scratch buffers bound what process can handle: the wet signal is cut to their channel
    // count, and copyInto needs a block no longer than the maximum size.
    firstCopy.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    secondCopy.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
}

void DelayRouter::reset() noexcept
{
    for (auto& delayLine : lines)
        delayLine.reset();
}

DelayLine& DelayRouter::line (size_t index) noexcept
{
    return lines[index];
}

void DelayRouter::setMode (int newMode) noexcept
{
    mode = newMode;
}

void DelayRouter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    // Channels beyond those prepared pass through untouched.
    const auto wet = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), (size_t) firstCopy.getNumChannels()));
    auto& line1 = lines[0];
    auto& line2 = lines[1];

    switch (mode)
    {
        case (int) MixMode::parallel:
        {
            const auto first = run (line1, copyInto (firstCopy, wet));
            run (line2, wet).add (first).multiplyBy (0.5f);
            break;
        }

        case (int) MixMode::serial:
            run (line2, run (line1, wet));
            break;

        case (int) MixMode::reverseSerial:
            run (line1, run (line2, wet));
            break;

        case (int) MixMode::solo1:
            // The unheard line runs on a scratch copy that is then dropped, so only the other
            // line's output reaches the block.
            run (line2, copyInto (secondCopy, wet));
            run (line1, wet);
            break;

        case (int) MixMode::solo2:
            run (line1, copyInto (firstCopy, wet));
            run (line2, wet);
            break;

        case (int) MixMode::stereoSplit:
            split (line1, line2, wet);
            break;

        case (int) MixMode::reverseStereoSplit:
            split (line2, line1, wet);
            break;

        default:
            break;
    }
}

double DelayRouter::tailSeconds (int mode, double firstRingSeconds, double secondRingSeconds) noexcept
{
    switch (mode)
    {
        case (int) MixMode::parallel:
        case (int) MixMode::stereoSplit:
        case (int) MixMode::reverseStereoSplit:
            // For example, rings of 1.5 s and 2.0 s give 2.0 s side by side and 3.5 s in series.
            return juce::jmax (firstRingSeconds, secondRingSeconds);

        case (int) MixMode::serial:
        case (int) MixMode::reverseSerial:
            return firstRingSeconds + secondRingSeconds;

        case (int) MixMode::solo1:
            return firstRingSeconds;

        case (int) MixMode::solo2:
            return secondRingSeconds;

        default:
            return 0.0;
    }
}

DelayRouter::Block DelayRouter::run (DelayLine& line, Block block) noexcept
{
    line.process (juce::dsp::ProcessContextReplacing<float> (block));
    return block;
}

DelayRouter::Block DelayRouter::copyInto (juce::AudioBuffer<float>& scratch, const Block& wet) noexcept
{
    const auto copy = Block (scratch).getSubsetChannelBlock (0, wet.getNumChannels()).getSubBlock (0, wet.getNumSamples());
    copy.copyFrom (wet);
    return copy;
}

void DelayRouter::split (DelayLine& left, DelayLine& right, const Block& wet) noexcept
{
    const auto fromLeft = run (left, copyInto (firstCopy, wet));
    run (right, wet);

    // The left channel takes the left line's output from the copy, and the other channels keep the
    // right line's output. A mono block hears only the left line.
    if (wet.getNumChannels() > 0)
        wet.getSingleChannelBlock (0).copyFrom (fromLeft.getSingleChannelBlock (0));
}
} // namespace qlon
