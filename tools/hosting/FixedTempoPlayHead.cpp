/*
 * Reports a transport that is always playing at the tempo fixed at construction, with no other
 * position set.
 */
#include "FixedTempoPlayHead.h"

FixedTempoPlayHead::FixedTempoPlayHead (double beatsPerMinute) : bpm (beatsPerMinute) {}

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo position;
    position.setBpm (bpm);
    position.setIsPlaying (true);
    return position;
}
