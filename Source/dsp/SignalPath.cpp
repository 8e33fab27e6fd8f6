#include "SignalPath.h"

namespace qlon
{
namespace
{
    // The longest delay time a parameter can ask for.
    constexpr float longestDelaySeconds = 2.0f;
}

SignalPath::SignalPath()
{
    router.setMaxDelaySeconds (longestDelaySeconds);
}

void SignalPath::prepare (const juce::dsp::ProcessSpec& spec)
{
    maximumBlockSize = spec.maximumBlockSize;
    wetBuffer.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    envelopes.prepare (spec);

    for (auto& lfo : lfos)
        lfo.prepare (spec);

    router.prepare (spec);
    distortion.prepare (spec);
    master.prepare (spec);
}

void SignalPath::reset() noexcept
{
    envelopes.reset();

    for (auto& lfo : lfos)
        lfo.reset();

    router.reset();
    distortion.reset();
    master.reset();
}

EnvelopeFollowers& SignalPath::getEnvelopes() noexcept { return envelopes; }
LFO& SignalPath::getLfo (size_t index) noexcept { return lfos[index]; }
DelayRouter& SignalPath::getRouter() noexcept { return router; }
DelayLine& SignalPath::getDelayLine (size_t index) noexcept { return router.line (index); }
Distortion& SignalPath::getDistortion() noexcept { return distortion; }
MasterSection& SignalPath::getMaster() noexcept { return master; }

void SignalPath::setTimeModulation (size_t line, int sourceChoice, float depthPercent) noexcept
{
    router.line (line).setTimeModulation (sourceChannel (sourceChoice), depthPercent);
}

void SignalPath::setFeedbackModulation (size_t line, int sourceChoice, float depthPercent) noexcept
{
    router.line (line).setFeedbackModulation (sourceChannel (sourceChoice), depthPercent);
}

// Hosts promise blocks no longer than the prepared maximum; a block that breaks the
// promise is rendered in pieces that fit the buffers rather than overrunning them.
void SignalPath::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& io = context.getOutputBlock();

    for (size_t start = 0; start < io.getNumSamples() && maximumBlockSize > 0; start += maximumBlockSize)
        processPiece (io.getSubBlock (start, juce::jmin (maximumBlockSize, io.getNumSamples() - start)));
}

// The wet signal starts as a copy of the dry input, which io keeps until the master
// section writes the mix into it. The modulation sources follow nothing but the dry
// input and their own phase, so they run through the block before the lines read them.
void SignalPath::processPiece (const juce::dsp::AudioBlock<float>& io) noexcept
{
    auto wet = juce::dsp::AudioBlock<float> (wetBuffer)
                   .getSubsetChannelBlock (0, juce::jmin (io.getNumChannels(), (size_t) wetBuffer.getNumChannels()))
                   .getSubBlock (0, io.getNumSamples());
    wet.copyFrom (io);

    envelopes.process (io);

    for (auto& lfo : lfos)
        lfo.process ((int) io.getNumSamples());

    const juce::dsp::ProcessContextReplacing<float> wetContext (wet);
    router.process (wetContext);
    distortion.process (wetContext);
    master.process (io, wet);
}

double SignalPath::tailSeconds (int mixMode, const std::array<LineSettings, 2>& lines) noexcept
{
    const auto depthOf = [] (int source, float percent)
    {
        const auto routed = source >= (int) ModSource::envelope1 && source <= (int) ModSource::lfo2Invert;
        return routed ? juce::jlimit (0.0f, 1.0f, percent * 0.01f) : 0.0f;
    };

    std::array<double, 2> rings {};

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        // At full depth a source of 1 lengthens the delay by half the memory, and adds
        // half the depth to the feedback.
        const auto reachMs = depthOf (line.timeModSource, line.timeModDepthPercent) * longestDelaySeconds * 500.0f;
        const auto longestMs = juce::jmin (longestDelaySeconds * 1000.0f, line.timeMs + reachMs);
        const auto feedback = juce::jlimit (0.0f, 1.0f, line.feedbackPercent * 0.01f)
                              + depthOf (line.feedbackModSource, line.feedbackModDepthPercent) * 0.5f;
        rings[i] = DelayLine::ringSeconds (longestMs * 0.001, juce::jmin (1.0f, feedback));
    }

    return DelayRouter::tailSeconds (mixMode, rings[0], rings[1]);
}

// Each envelope and each LFO offers its plain channel (0) and its inverted channel (1),
// in that order.
const float* SignalPath::sourceChannel (int sourceChoice) const noexcept
{
    const auto envelopeSlot = sourceChoice - (int) ModSource::envelope1;
    const auto lfoSlot = sourceChoice - (int) ModSource::lfo1;

    if (juce::isPositiveAndBelow (envelopeSlot, 4))
        return envelopes.getSourceBuffer ((size_t) envelopeSlot / 2).getReadPointer (envelopeSlot % 2);

    if (juce::isPositiveAndBelow (lfoSlot, 4))
        return lfos[(size_t) lfoSlot / 2].getSourceBuffer().getReadPointer (lfoSlot % 2);

    return nullptr;
}
} // namespace qlon
