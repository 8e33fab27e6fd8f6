#pragma once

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

    // A type outside the list is limited to it; the drive is a proportion 0..1.
    void process (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The chain without its high-pass, which the caller then runs itself: the master
    // section runs it in the same loop as its own high-pass.
    void shape (int newType, float newDrive, const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    HighPassFilter& selectedHighPass() noexcept;

private:
    struct Chain
    {
        float bias = 0.0f;
        HighPassFilter highPass;
    };

    int type = (int) DistortionType::softClip;
    float drive = 0.0f;
    std::array<Chain, 4> chains;
    std::array<juce::NormalisableRange<float>, 4> driveRanges;
};
