#pragma once

namespace qlon
{
// What the tempo-synced LFO rates need to know about the stream: the host's tempo.
struct TempoInfo
{
    float bpm = 120.0f;
};
} // namespace qlon
