#pragma once

#include "DelayRouter.h"
#include "Distortion.h"
#include "EnvelopeFollower.h"
#include "LFO.h"
#include "MasterSection.h"

#include <array>

// The block's samples from the modulation sources to the mix: the envelopes and the LFOs
// through the block, then one sample at a time the delay lines in the mix mode, the
// distortion and the master section, in that order. Several of these keep a state that
// each sample takes from the one before (damping filters, high-passes); in one loop those
// chains run side by side instead of one after another.
class SignalPath
{
public:
    SignalPath (std::array<EnvelopeFollower, 2>& envelopeFollowers, std::array<LFO, 2>& oscillators,
                DelayRouter& delayRouter, Distortion& distortionStage, MasterSection& masterSection) noexcept;

    // io holds the dry input on entry and the mix on return; wet holds the dry input too,
    // and the wet signal after the lines on return.
    void process (juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet, int numSamples) noexcept;

private:
    std::array<EnvelopeFollower, 2>& envelopes;
    std::array<LFO, 2>& lfos;
    DelayRouter& router;
    Distortion& distortion;
    MasterSection& master;
};
