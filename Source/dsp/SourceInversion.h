#pragma once

#include <algorithm>

// The inverted channel of a modulation source: 1 - (plain value limited to 0..1), so a
// plain value at or below 0 gives 1 and one at or above 1 gives 0. The values are those
// of clipping, negating and adding 1 in turn, in one pass.
inline void writeInverted (const float* plain, float* inverted, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        inverted[i] = -std::max (std::min (plain[i], 1.0f), 0.0f) + 1.0f;
}
