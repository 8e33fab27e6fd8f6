/*
 * Turns a line's parameter settings into per-sample work: the constructor fills the tanh table,
 * setMaxDelaySeconds must come before prepare, which sizes the memory for the sample rate and
 * forces the next setDampingHz to redesign its filter, and the setters turn milliseconds, percent
 * and decibels into samples, proportions and gains. process works out one delay per sample for the
 * block, runs the channels in pairs from one shared write position, then applies the smoothed
 * output gain. ringSeconds estimates the echo tail from delay and feedback alone.
 */
#include "DelayLine.h"

#include <cmath>
#include <limits>

namespace qlon
{
namespace
{
    constexpr double ampRampSeconds = 0.06;

    // The damping formula breaks down at half the sample rate (the tangent grows without
    // bound, then turns negative), so corners from there on are held just below it.
    constexpr float highestDampingFraction = 0.4999f;

    float limitedProportion (float percent) noexcept
    {
        // Percent to a proportion held within 0..1: 150 gives 1, -20 gives 0.
        return juce::jlimit (0.0f, 1.0f, percent * 0.01f);
    }

    // -90 dB, as a gain.
    const double inaudibleGain = std::pow (10.0, -90.0 / 20.0);
    constexpr double longestRingSeconds = 3600.0;
}

DelayLine::DelayLine()
{
    // The points of LookupTableTransform::initialise for tanh over -5..5.
    for (size_t i = 0; i < saturatorPoints; ++i)
    {
        // Point 0 maps to -5 and point 1023 to 5; the limit keeps float rounding inside the
        // table's range.
        const auto x = juce::jmap ((float) i, 0.0f, (float) (saturatorPoints - 1), -saturatorLimit, saturatorLimit);
        saturator[i].value = std::tanh (juce::jlimit (-saturatorLimit, saturatorLimit, x));
    }

    for (size_t i = 0; i + 1 < saturatorPoints; ++i)
        saturator[i].stepToNext = saturator[i + 1].value - saturator[i].value;

    // An input of exactly 5 lands on this last point with no fraction, so a zero step reads its
    // value unchanged.
    saturator[saturatorPoints - 1].stepToNext = 0.0f;
}

void DelayLine::setMaxDelaySeconds (float seconds) noexcept
{
    maxDelaySeconds = seconds;
}

void DelayLine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;

    const auto numChannels = (size_t) spec.numChannels;
    // At 48000 Hz and 1 s this gives 48000 points, a longest delay of 47999 and a modulation reach
    // of 23999; at least 2 points keep the longest delay at one sample or more.
    memoryLengthInSamples = juce::jmax (2, (int) (sampleRate * maxDelaySeconds));
    longestDelayInSamples = (float) (memoryLengthInSamples - 1);
    modulationReachInSamples = (float) (memoryLengthInSamples - 2) * 0.5f;
    memory.setSize ((int) numChannels, memoryLengthInSamples + guardSamples);
    // Sized to the largest block: process must not be handed more samples than this.
    delayPerSample.assign ((size_t) spec.maximumBlockSize, 0.0f);
    dampingStates.resize (numChannels);

    // The coefficients depend on the sample rate: the next setDampingHz redesigns them.
    dampingCornerHz = -1.0f;

    // Sets the ramp length for this rate; reset then moves the gain straight to its target.
    amp.reset (spec.sampleRate, ampRampSeconds);
    reset();
}

void DelayLine::reset() noexcept
{
    memory.clear();
    writePosition = 0;
    std::fill (dampingStates.begin(), dampingStates.end(), 0.0f);
    amp.setCurrentAndTargetValue (amp.getTargetValue());
}

void DelayLine::setTimeModulation (const float* source, float depthPercent) noexcept
{
    timeModSource = source;
    timeModDepth = limitedProportion (depthPercent);
}

void DelayLine::setFeedbackModulation (const float* source, float depthPercent) noexcept
{
    feedbackModSource = source;
    feedbackModDepth = limitedProportion (depthPercent);
}

void DelayLine::setTimeMs (float ms) noexcept
{
    const auto samples = ms * 0.001f * sampleRate;
    // A delay under one sample becomes one, the lower bound readPositionBehind relies on to wrap
    // at most once.
    delayInSamples = samples < 1.0f ? 1.0f : juce::jmin (samples, longestDelayInSamples);
}

void DelayLine::setFeedbackPercent (float percent) noexcept
{
    feedback = limitedProportion (percent);
}

void DelayLine::setDampingHz (float hz) noexcept
{
    // At 48 kHz a corner of 30000 Hz is held at 23995.2 Hz.
    const auto corner = hz < sampleRate * 0.5f ? hz : sampleRate * highestDampingFraction;

    if (corner == dampingCornerHz)
        return;

    dampingCornerHz = corner;

    // The framework's first-order low-pass, without allocating a coefficient object on
    // the audio thread.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeFirstOrderLowPass (sampleRate, corner);
    // The array holds b0, b1, a0, a1; dividing by a0 leaves the three normalised values that apply
    // uses.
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
    // Block channels beyond the prepared damping states are left as they came in.
    auto lines = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), dampingStates.size()));

    if (lines.getNumChannels() == 0)
        return;

    computeDelays (lines.getNumSamples());
    // Every pair starts here and advances by the same number of samples, so each returns the same
    // end position.
    const auto startPosition = writePosition;
    forChannelPairs (lines.getNumChannels(), [&] (size_t first, auto numChannels)
    {
        writePosition = processChannels<decltype (numChannels)::value> (lines, first, startPosition);
    });
    // The ramp advances one step per sample, and every channel gets the same step.
    lines.multiplyBy (amp);
}

void DelayLine::computeDelays (size_t numSamples) noexcept
{
    if (timeModSource == nullptr)
    {
        std::fill (delayPerSample.begin(), delayPerSample.begin() + (long) numSamples, delayInSamples);
        return;
    }

    const auto* source = timeModSource;
    auto* delays = delayPerSample.data();

    for (size_t i = 0; i < numSamples; ++i)
    {
        // With a set delay of 4800 samples, reach 23999, depth 1 and source 0.5, this sample's
        // delay is 16799.5.
        const auto delay = delayInSamples + modulationReachInSamples * (finiteOrZero (source[i]) * timeModDepth);
        delays[i] = delay < 1.0f ? 1.0f : (delay > longestDelayInSamples ? longestDelayInSamples : delay);
    }
}

float DelayLine::modulatedFeedback() const noexcept
{
    if (feedbackModSource == nullptr)
        return feedback;

    // Only the block's first modulation value counts: feedback 0.5, depth 1 and source 0.6 give
    // 0.8.
    const auto modulation = feedbackModDepth * finiteOrZero (feedbackModSource[0]) * 0.5f;
    return juce::jlimit (0.0f, 1.0f, feedback + modulation);
}

double DelayLine::ringSeconds (double delaySeconds, float feedbackProportion) noexcept
{
    if (feedbackProportion >= 1.0f)
        return std::numeric_limits<double>::infinity();

    if (feedbackProportion <= 0.0f)
        return delaySeconds;

    // The first echo comes back as loud as it went in; echo n has passed the feedback
    // n - 1 times.
    const auto audibleEchoes = 1.0 + std::floor (std::log (inaudibleGain) / std::log ((double) feedbackProportion));
    const auto seconds = audibleEchoes * delaySeconds;
    return seconds <= longestRingSeconds ? seconds : std::numeric_limits<double>::infinity();
}
} // namespace qlon
