#include "HighPassFilter.h"

void HighPassFilter::prepare (double sampleRate, float cornerHz, int numChannels)
{
    const auto raw = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, (double) cornerHz, 0.70710677);
    coefficients = { raw[0] / raw[3], raw[4] / raw[3], raw[5] / raw[3] };
    jassert (raw[1] / raw[3] == -2.0 * coefficients[0] && raw[2] / raw[3] == coefficients[0]);

    states.assign ((size_t) juce::jmax (0, numChannels), State {});
}
