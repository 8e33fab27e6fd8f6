#pragma once

// What the tempo-synced LFO rates need to know about the stream: its sample rate and
// the host's tempo.
struct TempoInfo
{
    double sampleRate = 44100.0;
    float bpm = 120.0f;
};
