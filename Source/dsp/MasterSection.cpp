/*
 * Mixes the wet signal back into the dry one. The wet channels get a ramped gain and a high-pass,
 * then per-sample dry/wet weights, shared by all channels, blend both into io. weights holds the
 * pair for the ramp's current value, so computeWeights recalculates cosines only while the ramp
 * moves. prepare sizes the weight arrays, so a block may not exceed the prepared maximum.
 */
#include "MasterSection.h"

namespace qlon
{
namespace
{
    constexpr double rampSeconds = 0.06;
    constexpr float quarterTurn = 1.5707964f;
}

void MasterSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    dryWet.reset (spec.sampleRate, rampSeconds);
    dryWeights.assign ((size_t) spec.maximumBlockSize, 0.0f);
    wetWeights.assign ((size_t) spec.maximumBlockSize, 0.0f);
    gain.reset (spec.sampleRate, rampSeconds);
    highPass.prepare (spec);
    reset();
}

void MasterSection::reset() noexcept
{
    dryWet.setCurrentAndTargetValue (dryWet.getTargetValue());
    weights = weightsFor (dryWet.getTargetValue());
    gain.setCurrentAndTargetValue (gain.getTargetValue());
    highPass.reset();
}

void MasterSection::setGainDecibels (float decibels) noexcept
{
    gain.setTargetValue (decibelGain.gainFor (decibels));
}

void MasterSection::setDryWetPercent (float percent) noexcept
{
    const auto proportion = percent * 0.01f;
    dryWet.setTargetValue (proportion);

    // computeWeights recalculates only while the ramp moves, so a target that starts no ramp sets
    // the weights here.
    if (! dryWet.isSmoothing())
        weights = weightsFor (proportion);
}

void MasterSection::process (const juce::dsp::AudioBlock<float>& io, const juce::dsp::AudioBlock<float>& wet) noexcept
{
    // Channels of io beyond this count keep the dry input unchanged.
    const auto numChannels = juce::jmin (io.getNumChannels(), wet.getNumChannels(), highPass.getNumChannels());
    auto mixed = wet.getSubsetChannelBlock (0, numChannels);
    mixed.multiplyBy (gain);
    highPass.process (juce::dsp::ProcessContextReplacing<float> (mixed));
    computeWeights (io.getNumSamples());

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* output = io.getChannelPointer (channel);
        const auto* processed = wet.getChannelPointer (channel);

        for (size_t i = 0; i < io.getNumSamples(); ++i)
            output[i] = dryWeights[i] * output[i] + wetWeights[i] * processed[i];
    }
}

void MasterSection::computeWeights (size_t numSamples) noexcept
{
    auto ramp = dryWet;
    auto current = weights;

    for (size_t i = 0; i < numSamples; ++i)
    {
        if (ramp.isSmoothing())
            current = weightsFor (ramp.getNextValue());

        dryWeights[i] = current.dry;
        wetWeights[i] = current.wet;
    }

    dryWet = ramp;
    weights = current;
}

MasterSection::Weights MasterSection::weightsFor (float proportion) noexcept
{
    // At 0.5 both weights are about 0.707, whose squares sum to 1; at 0 the dry weight is 1 and
    // the wet weight is 0.
    return { juce::dsp::FastMathApproximations::cos (proportion * quarterTurn),
             juce::dsp::FastMathApproximations::cos ((1.0f - proportion) * quarterTurn) };
}
} // namespace qlon
