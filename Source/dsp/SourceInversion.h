#pragma once

#include <algorithm>

// The inverted channel of a modulation source: 1 - (plain value limited to 0..1), so a
// plain value at or below 0 gives 1 and one at or above 1 gives 0.
inline float invertedSourceValue (float plain) noexcept
{
    return 1.0f - std::max (std::min (plain, 1.0f), 0.0f);
}
