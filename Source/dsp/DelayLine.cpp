#include "DelayLine.h"

#include "FiniteSamples.h"

namespace
{
    constexpr double ampRampSeconds = 0.06;

    // The damping formula breaks down at half the sample rate (the tangent grows without
    // bound, then turns negative), so corners from there on are held just below it.
    constexpr float highestDampingFraction = 0.4999f;
}

DelayLine::DelayLine()
{
    // The points of LookupTableTransform::initialise for tanh over -5..5.
    for (size_t i = 0; i < saturatorPoints; ++i)
    {
        const auto x = juce::jmap ((float) i, 0.0f, (float) (saturatorPoints - 1), -saturatorLimit, saturatorLimit);
        saturator[i] = std::tanh (juce::jlimit (-saturatorLimit, saturatorLimit, x));
    }

    saturator[saturatorPoints] = saturator[saturatorPoints - 1];
}

void DelayLine::setMaxDelaySeconds (float seconds) noexcept
{
    maxDelaySeconds = seconds;
}

void DelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    const auto numChannels = (int) spec.numChannels;
    memoryLengthInSamples = juce::jmax (2, (int) (sampleRate * maxDelaySeconds));
    longestDelayInSamples = (float) (memoryLengthInSamples - 1);
    modulationReachInSamples = (float) (memoryLengthInSamples - 2) * 0.5f;
    memory.setSize (numChannels, memoryLengthInSamples + guardSamples);
    memory.clear();

    if (dampingStates.size() < (size_t) numChannels)
        dampingStates.resize ((size_t) numChannels);

    if (writePositions.size() < (size_t) numChannels)
        writePositions.resize ((size_t) numChannels);

    std::fill (dampingStates.begin(), dampingStates.end(), 0.0f);
    std::fill (writePositions.begin(), writePositions.end(), 0);

    // The coefficients depend on the sample rate: the next setDampingHz redesigns them.
    dampingCornerHz = -1.0f;

    amp.reset (spec.sampleRate, ampRampSeconds);
}

void DelayLine::setModulation (const float* timeSource, float timeDepth,
                               const float* feedbackSource, float feedbackDepth) noexcept
{
    timeModSource = timeSource;
    timeModDepth = timeDepth;
    feedbackModSource = feedbackSource;
    feedbackModDepth = feedbackDepth;
}

void DelayLine::setTimeMs (float ms) noexcept
{
    const auto samples = ms * 0.001f * sampleRate;
    delayInSamples = samples < 1.0f ? 1.0f : juce::jmin (samples, longestDelayInSamples);
}

void DelayLine::setFeedback (float newFeedback) noexcept
{
    feedback = juce::jlimit (0.0f, 1.0f, newFeedback);
}

void DelayLine::setDampingHz (float hz) noexcept
{
    const auto corner = hz < sampleRate * 0.5f ? hz : sampleRate * highestDampingFraction;

    if (corner == dampingCornerHz)
        return;

    dampingCornerHz = corner;

    // The framework's first-order low-pass, normalised by a0 the way its coefficient
    // sets are, computed without creating a coefficient object on the audio thread.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (sampleRate, corner);
    const auto a0Inverse = 1.0f / raw[2];
    dampingCoefficients = { raw[0] * a0Inverse, raw[1] * a0Inverse, raw[3] * a0Inverse };
}

void DelayLine::setAmpDecibels (float decibels) noexcept
{
    amp.setTargetValue (ampDecibels.gainFor (decibels));
}

void DelayLine::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    const auto numChannels = channelsOf (block);

    if (numChannels == 0)
        return;

    startBlock();

    for (int i = 0; i < (int) block.getNumSamples(); ++i)
    {
        startSample (i);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = block.getChannelPointer (channel)[i];
            sample = processSample (channel, sample);
        }
    }

    snapToZero();
}

void DelayLine::snapToZero() noexcept
{
    for (auto& state : dampingStates)
        snapStateToZero (state);
}

size_t DelayLine::channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    return juce::jmin (block.getNumChannels(), (size_t) memory.getNumChannels());
}

float DelayLine::modulatedFeedback() const noexcept
{
    if (feedbackModSource == nullptr)
        return feedback;

    const auto modulation = feedbackModDepth * finiteOrZero (feedbackModSource[0]) * 0.5f;
    return juce::jlimit (0.0f, 1.0f, feedback + modulation);
}
