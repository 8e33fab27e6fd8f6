#pragma once

#include "FastCurves.h"
#include "HighPassFilter.h"

#include <array>

namespace qlon
{
// The distortion curves, in the order of the distortion-type choices.
enum class DistortionType
{
    softClip,
    hardClip,
    overdrive,
    foldover
};

// Colours the wet signal: one chain per type, of which only the selected one runs.
// A chain drives the signal by a pre-gain set from the drive, adds a constant offset
// for the asymmetric curves, shapes it and removes the resulting DC with a 5 Hz
// high-pass.
class Distortion
{
public:
    Distortion();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // A type outside the list is limited to it.
    void setType (int newType) noexcept;

    // A new drive takes effect from the block's first sample, without a ramp.
    void setDrivePercent (float percent) noexcept;

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    using Block = juce::dsp::AudioBlock<float>;

    // Every sample through the pre-gain, the offset and the curve.
    template <typename Curve>
    void shape (const Block& block, float bias, Curve curve) const noexcept
    {
        const auto gain = preGain;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < block.getNumSamples(); ++i)
                samples[i] = curve (samples[i] * gain + bias);
        }
    }

    static float softClip (float u) noexcept
    {
        return u - fastcurves::cube (u) / 6.0f;
    }

    static float hardClip (float u) noexcept
    {
        if (u <= -1.0f)
            return -1.0f;

        return u > 1.0f ? 1.0f : u;
    }

    // The series forms of tanh and sin hold up to their argument limits; the library
    // functions take over beyond them, and for NaN.
    static float overdrive (float u) noexcept
    {
        return std::abs (u) <= fastcurves::tanhArgumentLimit ? fastcurves::tanh (u) : std::tanh (u);
    }

    static float foldover (float u) noexcept
    {
        return std::abs (u) <= fastcurves::sineArgumentLimit ? fastcurves::sine (u) : std::sin (u);
    }

    // A curve with a series form that holds up to an argument limit: a block whose every
    // argument lies within it takes the series alone, in a loop the compiler vectorises;
    // any other block takes the curve that checks each argument.
    template <typename Series, typename Checked>
    void shapeWithin (const Block& block, float bias, float limit, Series series, Checked checked) const noexcept
    {
        if (argumentsWithin (block, bias, limit))
            shape (block, bias, series);
        else
            shape (block, bias, checked);
    }

    // Whether every curve argument of the block lies within the limit (NaN does not).
    bool argumentsWithin (const Block& block, float bias, float limit) const noexcept
    {
        const auto gain = preGain;
        auto beyond = 0;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < block.getNumSamples(); ++i)
                beyond += std::abs (samples[i] * gain + bias) <= limit ? 0 : 1;
        }

        return beyond == 0;
    }

    void updatePreGain() noexcept;

    struct Chain
    {
        float bias = 0.0f;
        HighPassFilter highPass { 5.0f };
    };

    int type = (int) DistortionType::softClip;
    float driveProportion = 0.0f;
    float preGain = 1.0f;
    std::array<Chain, 4> chains;
    std::array<juce::NormalisableRange<float>, 4> driveRanges;
};
} // namespace qlon
