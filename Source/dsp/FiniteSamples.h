#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace qlon
{
// NaN or infinite samples count as silence wherever a value picks a table entry or a
// memory position, so bad input can never read outside a buffer.
inline float finiteOrZero (float sample) noexcept
{
    return std::abs (sample) <= std::numeric_limits<float>::max() ? sample : 0.0f;
}

// The same over a block, in place: a plain loop the compiler vectorises.
inline void replaceNonFiniteWithZero (float* samples, size_t numSamples) noexcept
{
    for (size_t i = 0; i < numSamples; ++i)
        samples[i] = finiteOrZero (samples[i]);
}

// A filter state that has decayed to within 1e-8 of zero is set to zero, so it never
// turns denormal; a state that is not finite is cleared too, so a filter comes back to
// normal once bad input has passed.
inline void snapStateToZero (float& state) noexcept
{
    const auto magnitude = std::abs (state);

    if (! (magnitude > 1.0e-8f && magnitude <= std::numeric_limits<float>::max()))
        state = 0.0f;
}
} // namespace qlon
