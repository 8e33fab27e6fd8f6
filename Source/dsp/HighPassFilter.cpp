/*
 * Filters each channel of a block in place through one shared set of high-pass coefficients and a
 * state per channel. prepare must run first: it sets the coefficients and sizes the states, and
 * process leaves channels beyond their count untouched.
 */
#include "HighPassFilter.h"

namespace qlon
{
HighPassFilter::HighPassFilter (float newCornerHz) noexcept
    : cornerHz (newCornerHz)
{
}

void HighPassFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Returns b0, b1, b2, a0, a1 and a2; b1 and b2 follow from b0, so only three are kept.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (spec.sampleRate, (double) cornerHz, 0.70710677);
    b0 = raw[0] / raw[3];
    a1 = raw[4] / raw[3];
    a2 = raw[5] / raw[3];
    jassert (raw[1] / raw[3] == -2.0 * b0 && raw[2] / raw[3] == b0);

    states.resize ((size_t) spec.numChannels);
    reset();
}

void HighPassFilter::reset() noexcept
{
    std::fill (states.begin(), states.end(), State {});
}

void HighPassFilter::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& block = context.getOutputBlock();
    const auto filtered = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), states.size()));

    forChannelPairs (filtered.getNumChannels(), [&] (size_t first, auto numChannels)
    {
        processChannels<decltype (numChannels)::value> (filtered, first);
    });
}

HighPassFilter::State HighPassFilter::settled (State state) noexcept
{
    const auto settledValue = [] (double value)
    {
        const auto magnitude = std::abs (value);
        // NaN fails both tests and infinity fails the second, so either becomes 0, as does 1e-9.
        return magnitude > 1.0e-8 && magnitude < 1.0e30 ? value : 0.0;
    };

    return { settledValue (state.first), settledValue (state.second) };
}

size_t HighPassFilter::getNumChannels() const noexcept
{
    return states.size();
}
} // namespace qlon
