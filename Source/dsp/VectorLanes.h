#pragma once

#include <cstdint>
#include <cstring>

#if defined (__SSE__)
 #include <xmmintrin.h>
#endif

// Values in the lanes of one vector register (a GCC and Clang extension; compilers
// without vector units split them into scalars). Arithmetic works lane by lane with the
// same IEEE rounding as on scalars, and __builtin_convertvector from float to int
// truncates as a cast does, so a stereo pair or a run of samples processed this way gives
// exactly the values of the scalar loop.
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));
using FloatQuad = float __attribute__ ((vector_size (4 * sizeof (float))));
using IntQuad = int __attribute__ ((vector_size (4 * sizeof (int))));

inline FloatQuad splat (float value) noexcept
{
    return FloatQuad { value, value, value, value };
}

// value < lowest ? lowest : value, lane by lane; NaN stays NaN.
inline FloatQuad atLeast (FloatQuad value, FloatQuad lowest) noexcept
{
#if defined (__SSE__)
    // maxps answers its second operand unless the first is greater, so on NaN and ties too
    // it makes the same choice as the comparison, in one instruction instead of four.
    return (FloatQuad) _mm_max_ps ((__m128) lowest, (__m128) value);
#else
    return value < lowest ? lowest : value;
#endif
}

// highest < value ? highest : value, lane by lane; NaN stays NaN.
inline FloatQuad atMost (FloatQuad value, FloatQuad highest) noexcept
{
#if defined (__SSE__)
    return (FloatQuad) _mm_min_ps ((__m128) highest, (__m128) value);
#else
    return highest < value ? highest : value;
#endif
}

template <typename Quad>
Quad loadQuad (const void* source) noexcept
{
    Quad quad;
    std::memcpy (&quad, source, sizeof (quad));
    return quad;
}

inline void storeQuad (float* destination, FloatQuad quad) noexcept
{
    std::memcpy (destination, &quad, sizeof (quad));
}

// The values at four places of an array and the values just after them: each place
// gives both in one load of two neighbours, and two shuffles sort them into a vector of
// the values (below) and one of their neighbours (above).
struct Neighbours
{
    FloatQuad below, above;
};

inline Neighbours gatherNeighbours (const float* base, IntQuad at) noexcept
{
    // The indices are never negative: read as unsigned, they need no sign extension.
    const auto twoAt = [base] (std::uint32_t index)
    {
        double both;
        std::memcpy (&both, base + index, sizeof (both));
        return both;
    };

    const auto firstTwo = (FloatQuad) DoublePair { twoAt ((std::uint32_t) at[0]), twoAt ((std::uint32_t) at[1]) };
    const auto lastTwo = (FloatQuad) DoublePair { twoAt ((std::uint32_t) at[2]), twoAt ((std::uint32_t) at[3]) };
    return { __builtin_shufflevector (firstTwo, lastTwo, 0, 2, 4, 6),
             __builtin_shufflevector (firstTwo, lastTwo, 1, 3, 5, 7) };
}

// A table read at four indices (none negative, each below the last point) by linear
// interpolation between the two neighbouring points, as the framework's lookup tables
// read one.
inline FloatQuad interpolate (const float* table, FloatQuad index) noexcept
{
    const auto point = __builtin_convertvector (index, IntQuad);
    const auto fraction = index - __builtin_convertvector (point, FloatQuad);
    const auto [below, above] = gatherNeighbours (table, point);
    return below + fraction * (above - below);
}

inline float interpolate (const float* table, float index) noexcept
{
    const auto point = (int) index;
    const auto fraction = index - (float) point;
    return table[point] + fraction * (table[point + 1] - table[point]);
}
