#include "SignalPath.h"

SignalPath::SignalPath (std::array<EnvelopeFollower, 2>& envelopeFollowers, std::array<LFO, 2>& oscillators,
                        DelayRouter& delayRouter, Distortion& distortionStage, MasterSection& masterSection) noexcept
    : envelopes (envelopeFollowers), lfos (oscillators), router (delayRouter), distortion (distortionStage), master (masterSection)
{
}

void SignalPath::process (juce::AudioBuffer<float>& io, juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    const auto wetBlock = juce::dsp::AudioBlock<float> (wet).getSubBlock (0, (size_t) numSamples);
    const auto numChannels = juce::jmin (router.channelsOf (wetBlock), distortion.channelsOf (wetBlock),
                                         master.channelsOf (io, wet));
    auto* const* wetChannels = wet.getArrayOfWritePointers();
    auto* const* ioChannels = io.getArrayOfWritePointers();

    // The modulation sources follow nothing but the dry input and their own phase, so
    // they run through the block before the samples that read them. The two envelopes
    // share the dry input's mean magnitude and step side by side, their level chains
    // overlapping.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = EnvelopeFollower::meanMagnitude (io, i);

        for (auto& envelope : envelopes)
            envelope.processSample (i, magnitude);
    }

    for (auto& lfo : lfos)
        lfo.process (numSamples);

    // A line's feedback modulation takes the first sample of its source, for the whole
    // block.
    router.startBlock();

    router.withMix ([&] (auto mix)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            router.startSample (i);
            master.startSample();

            for (size_t channel = 0; channel < numChannels; ++channel)
            {
                auto& wetSample = wetChannels[channel][i];
                wetSample = distortion.processSample (channel, mix (channel, wetSample));
                ioChannels[channel][i] = master.processSample (channel, ioChannels[channel][i], wetSample);
            }
        }
    });

    router.finishBlock();
    distortion.snapToZero();
    master.snapToZero();
}
