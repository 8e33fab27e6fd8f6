#include "Distortion.h"

#include "FastCurves.h"
#include "WideVectors.h"

namespace
{
    constexpr float highPassHz = 5.0f;

    float softClip (float u) noexcept
    {
        return u - fastcurves::cube (u) / 6.0f;
    }

    float hardClip (float u) noexcept
    {
        if (u <= -1.0f)
            return -1.0f;

        return u > 1.0f ? 1.0f : u;
    }

    float libraryTanh (float u) noexcept
    {
        return std::tanh (u);
    }

    float librarySine (float u) noexcept
    {
        return std::sin (u);
    }

    using Block = juce::dsp::AudioBlock<float>;

    // Pre-gain and offset are constant over a block (they have no ramp), so every
    // sample of every channel becomes curve (gain × x + bias).
    template <float (*curve) (float)>
    void applyCurve (const Block& block, float gain, float bias) noexcept
    {
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < block.getNumSamples(); ++i)
                samples[i] = curve (samples[i] * gain + bias);
        }
    }

    // In the fastest copy: the curves that work in double precision take half as many
    // steps on vectors of four doubles.
    template <float (*curve) (float)>
    void applyCurveFast (const Block& block, float gain, float bias) noexcept
    {
        runFastestCopy ([&] { applyCurve<curve> (block, gain, bias); });
    }

    // Whether any sample would drive the curve beyond the given magnitude (or to NaN).
    bool drivesBeyond (const Block& block, float gain, float bias, float limit) noexcept
    {
        auto beyond = 0;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
        {
            const auto* samples = block.getChannelPointer (channel);

            for (size_t i = 0; i < block.getNumSamples(); ++i)
                beyond |= ! (std::abs (samples[i] * gain + bias) <= limit) ? 1 : 0;
        }

        return beyond != 0;
    }

    // The fast form of a curve (the fused form, in the copies with fused multiply-add)
    // where every argument of the block lies within its limit, the library function
    // otherwise; the check runs in the copy as well.
    template <float (*fast) (float), float (*fusedFast) (float), float (*library) (float)>
    void shapeWithin (float limit, const Block& block, float gain, float bias) noexcept
    {
        runFastestCopy ([&] (auto fused)
        {
            if (drivesBeyond (block, gain, bias, limit))
                applyCurve<library> (block, gain, bias);
            else if constexpr (decltype (fused)::value)
                applyCurve<fusedFast> (block, gain, bias);
            else
                applyCurve<fast> (block, gain, bias);
        });
    }
}

Distortion::Distortion()
    : driveRanges { juce::NormalisableRange<float> (1.0f, 2.0f, 0.001f, 1.0f),
                    juce::NormalisableRange<float> (1.0f, 9.0f, 0.01f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f) }
{
    chains[(size_t) DistortionType::overdrive].bias = 0.4f;
    chains[(size_t) DistortionType::foldover].bias = 0.2f;
}

void Distortion::prepare (double sampleRate, int, int numChannels)
{
    for (auto& chain : chains)
        chain.highPass.prepare (sampleRate, highPassHz, numChannels);
}

void Distortion::process (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    shape (newType, newDrive, context);
    selectedHighPass().process (context.getOutputBlock());
}

HighPassFilter& Distortion::selectedHighPass() noexcept
{
    return chains[(size_t) type].highPass;
}

void Distortion::shape (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    type = juce::jlimit (0, (int) chains.size() - 1, newType);
    drive = newDrive;

    auto& chain = chains[(size_t) type];
    const auto gain = driveRanges[(size_t) type].convertFrom0to1 (drive);
    const auto& block = context.getOutputBlock();

    switch ((DistortionType) type)
    {
        case DistortionType::softClip:
            applyCurveFast<softClip> (block, gain, chain.bias);
            break;

        case DistortionType::hardClip:
            applyCurveFast<hardClip> (block, gain, chain.bias);
            break;

        case DistortionType::overdrive:
            shapeWithin<fastcurves::tanh<false>, fastcurves::tanh<true>, libraryTanh> (fastcurves::tanhArgumentLimit, block, gain,
                                                                                       chain.bias);
            break;

        case DistortionType::foldover:
            shapeWithin<fastcurves::sine<false>, fastcurves::sine<true>, librarySine> (fastcurves::sineArgumentLimit, block, gain,
                                                                                       chain.bias);
            break;
    }
}
