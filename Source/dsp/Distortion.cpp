/*
 * Shapes the wet signal with one of four curves. The selected type's chain scales each sample by a
 * pre-gain, adds its bias, applies the curve and then runs its high-pass. The pre-gain is
 * recomputed whenever type or drive changes, since each type maps the drive onto its own range.
 */
#include "Distortion.h"

namespace qlon
{
// Each type has its own drive range, and all start at 1, so 0 % drive leaves the level as it is. A
// skew of 0.5 squares the proportion: 50 % gives 1.5 for soft clip, 3.0 for hard clip and 5.75 for
// the other two.
Distortion::Distortion()
    : driveRanges { juce::NormalisableRange<float> (1.0f, 2.0f, 0.001f, 1.0f),
                    juce::NormalisableRange<float> (1.0f, 9.0f, 0.01f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f),
                    juce::NormalisableRange<float> (1.0f, 20.0f, 0.1f, 0.5f) }
{
    chains[(size_t) DistortionType::overdrive].bias = 0.4f;
    chains[(size_t) DistortionType::foldover].bias = 0.2f;
}

void Distortion::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Every chain's filter is prepared, not just the selected one, so a later type change finds
    // its filter ready.
    for (auto& chain : chains)
        chain.highPass.prepare (spec);
}

void Distortion::reset() noexcept
{
    for (auto& chain : chains)
        chain.highPass.reset();
}

void Distortion::setType (int newType) noexcept
{
    type = juce::jlimit (0, (int) chains.size() - 1, newType);
    updatePreGain();
}

void Distortion::setDrivePercent (float percent) noexcept
{
    driveProportion = percent * 0.01f;
    updatePreGain();
}

void Distortion::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& chain = chains[(size_t) type];
    const auto& block = context.getOutputBlock();
    auto shaped = block.getSubsetChannelBlock (0, juce::jmin (block.getNumChannels(), chain.highPass.getNumChannels()));

    switch ((DistortionType) type)
    {
        case DistortionType::softClip:  shape (shaped, chain.bias, [] (float u) { return softClip (u); }); break;
        case DistortionType::hardClip:  shape (shaped, chain.bias, [] (float u) { return hardClip (u); }); break;
        case DistortionType::overdrive:
            shapeWithin (shaped, chain.bias, fastcurves::tanhArgumentLimit,
                         [] (float u) { return fastcurves::tanh (u); }, [] (float u) { return overdrive (u); });
            break;

        case DistortionType::foldover:
            shapeWithin (shaped, chain.bias, fastcurves::sineArgumentLimit,
                         [] (float u) { return fastcurves::sine (u); }, [] (float u) { return foldover (u); });
            break;
    }

    chain.highPass.process (context);
}

void Distortion::updatePreGain() noexcept
{
    preGain = driveRanges[(size_t) type].convertFrom0to1 (driveProportion);
}
} // namespace qlon
