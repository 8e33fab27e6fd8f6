#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A transport that is playing at a fixed tempo, as a DAW reports it to the
// plug-ins it hosts.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double beatsPerMinute);

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm;
};
