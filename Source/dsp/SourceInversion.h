#pragma once

#include "VectorLanes.h"

#include <algorithm>

// The inverted channel of a modulation source: 1 - (plain value limited to 0..1), so a
// plain value at or below 0 gives 1 and one at or above 1 gives 0. The values are those
// of clipping, negating and adding 1 in turn, in one pass, four at a time.
inline void writeInverted (const float* plain, float* inverted, int numSamples) noexcept
{
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
        storeQuad (inverted + i, splat (1.0f) - atLeast (atMost (loadQuad<FloatQuad> (plain + i), splat (1.0f)), splat (0.0f)));

    for (; i < numSamples; ++i)
        inverted[i] = 1.0f - std::max (std::min (plain[i], 1.0f), 0.0f);
}
