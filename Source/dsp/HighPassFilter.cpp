#include "HighPassFilter.h"

void HighPassFilter::prepare (double sampleRate, float cornerHz, int numChannels)
{
    const auto designed = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, cornerHz, 0.70710677f);
    const auto* raw = designed->getRawCoefficients();
    std::copy (raw, raw + coefficients.size(), coefficients.begin());

    states.assign ((size_t) juce::jmax (0, numChannels), State {});
}
