#pragma once

#include "FastCurves.h"
#include "HighPassFilter.h"

#include <array>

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

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    // Once per block: a type outside the list is limited to it; the drive is a
    // proportion 0..1.
    void setTypeAndDrive (int newType, float newDrive) noexcept;

    // setTypeAndDrive, then the block in place.
    void process (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // One sample of one channel through the selected chain: pre-gain and offset, which
    // have no ramp, the curve, and the chain's high-pass.
    forcedinline float processSample (size_t channel, float sample) noexcept
    {
        auto& chain = chains[(size_t) type];
        return chain.highPass.processSample (channel, shape (sample * preGain + chain.bias));
    }

    // The selected chain's high-pass states, once per block after its last sample.
    void snapToZero() noexcept;

    // The channels of a block that the stage runs: those it was prepared for.
    size_t channelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept;

private:
    float shape (float u) const noexcept
    {
        switch ((DistortionType) type)
        {
            case DistortionType::softClip:  return softClip (u);
            case DistortionType::hardClip:  return hardClip (u);
            case DistortionType::overdrive: return overdrive (u);
            case DistortionType::foldover:  return foldover (u);
        }

        return u;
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

    // The series forms hold up to their argument limits; the library functions take
    // over beyond them, and for NaN.
    static float overdrive (float u) noexcept
    {
        return std::abs (u) <= fastcurves::tanhArgumentLimit ? fastcurves::tanh (u) : std::tanh (u);
    }

    static float foldover (float u) noexcept
    {
        return std::abs (u) <= fastcurves::sineArgumentLimit ? fastcurves::sine (u) : std::sin (u);
    }

    struct Chain
    {
        float bias = 0.0f;
        HighPassFilter highPass;
    };

    int type = (int) DistortionType::softClip;
    float drive = 0.0f;
    float preGain = 1.0f;
    std::array<Chain, 4> chains;
    std::array<juce::NormalisableRange<float>, 4> driveRanges;
};
