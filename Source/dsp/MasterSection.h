#pragma once

#include "DecibelGain.h"
#include "HighPassFilter.h"

#include <vector>

namespace qlon
{
// The end of the wet path: master gain, a 15 Hz high-pass against sub-sonic content,
// and the equal-power crossfade of dry and wet written back into the host buffer.
class MasterSection
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    void setGainDecibels (float decibels) noexcept;

    // 0 % plays the dry input only, 100 % the wet signal only.
    void setDryWetPercent (float percent) noexcept;

    // io holds the dry input on entry and the mix on return; the wet signal is amplified
    // and high-passed in place on the way.
    void process (const juce::dsp::AudioBlock<float>& io, const juce::dsp::AudioBlock<float>& wet) noexcept;

private:
    struct Weights
    {
        float dry = 1.0f;
        float wet = 0.0f;
    };

    // Weights of the dry and the wet signal for a proportion: cosines of complementary
    // angles, so the crossfade keeps constant power.
    static Weights weightsFor (float proportion) noexcept;

    // The weights of each sample of the block, which all channels share: they follow
    // the dry/wet ramp one step per sample.
    void computeWeights (size_t numSamples) noexcept;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    DecibelGain decibelGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWet;
    Weights weights;
    std::vector<float> dryWeights, wetWeights;
    HighPassFilter highPass { 15.0f };
};
} // namespace qlon
