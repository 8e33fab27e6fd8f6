#pragma once

#include <algorithm>
#include <cstddef>

namespace qlon
{
// The inverted channel of a modulation source: 1 - (plain value limited to 0..1), so a
// plain value at or below 0 gives 1 and one at or above 1 gives 0.
inline float invertedSourceValue (float plain) noexcept
{
    return 1.0f - std::max (std::min (plain, 1.0f), 0.0f);
}

// A source's inverted channel from its plain channel, over a block.
inline void invertSource (const float* plain, float* inverted, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        inverted[i] = invertedSourceValue (plain[i]);
}
} // namespace qlon
