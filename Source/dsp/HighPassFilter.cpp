#include "HighPassFilter.h"

void HighPassFilter::prepare (double sampleRate, float cornerHz, int numChannels)
{
    const auto raw = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, (double) cornerHz, 0.70710677);
    b0 = raw[0] / raw[3];
    a1 = raw[4] / raw[3];
    a2 = raw[5] / raw[3];
    jassert (raw[1] / raw[3] == -2.0 * b0 && raw[2] / raw[3] == b0);

    states.assign ((size_t) juce::jmax (0, numChannels), State {});
}

void HighPassFilter::snapToZero() noexcept
{
    const auto settled = [] (double state)
    {
        const auto magnitude = std::abs (state);
        return magnitude > 1.0e-8 && magnitude < 1.0e30 ? state : 0.0;
    };

    for (auto& state : states)
        state = { settled (state.first), settled (state.second) };
}

size_t HighPassFilter::getNumChannels() const noexcept
{
    return states.size();
}
