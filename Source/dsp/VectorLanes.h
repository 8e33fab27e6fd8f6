#pragma once

#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#elif defined (__SSE__)
 #include <xmmintrin.h>
#endif

// Values in the lanes of one vector register (a GCC and Clang extension; compilers
// without vector units split them into scalars). Arithmetic works lane by lane with the
// same IEEE rounding as on scalars, and __builtin_convertvector from float to int
// truncates as a cast does, so a stereo pair or a run of samples processed this way gives
// exactly the values of the scalar loop.
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));
using DoubleQuad = double __attribute__ ((vector_size (4 * sizeof (double))));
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

// The low two lanes of a vector of floats in double precision, and a pair of doubles
// rounded to floats in the low two lanes (the others 0), each in one conversion.
inline DoublePair lowPairInDouble (FloatQuad values) noexcept
{
#if defined (__SSE2__)
    return (DoublePair) _mm_cvtps_pd ((__m128) values);
#else
    return DoublePair { values[0], values[1] };
#endif
}

inline FloatQuad roundedToFloat (DoublePair values) noexcept
{
#if defined (__SSE2__)
    return (FloatQuad) _mm_cvtpd_ps ((__m128d) values);
#else
    return FloatQuad { (float) values[0], (float) values[1] };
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

// Two neighbouring values fetched with one load, carried as the bits of a double.
inline double pairAt (const float* values) noexcept
{
    double both;
    std::memcpy (&both, values, sizeof (both));
    return both;
}

// Two pairs of neighbouring values as the lanes of one vector: the first pair in lanes
// 0 and 1, the second in lanes 2 and 3.
inline FloatQuad joinPairs (const float* first, const float* second) noexcept
{
    return (FloatQuad) DoublePair { pairAt (first), pairAt (second) };
}

// The lanes of a vector back to two places, lanes 0 and 1 to the first, 2 and 3 to the
// second, each pair with one store.
inline void splitPairs (FloatQuad quad, float* first, float* second) noexcept
{
    const auto pairs = (DoublePair) quad;
    const double firstPair = pairs[0], secondPair = pairs[1];
    std::memcpy (first, &firstPair, sizeof (firstPair));
    std::memcpy (second, &secondPair, sizeof (secondPair));
}

// The even lanes of two vectors, the first vector's before the second's, and their odd
// lanes likewise.
struct EvenAndOdd
{
    FloatQuad even, odd;
};

inline EvenAndOdd evenAndOdd (FloatQuad front, FloatQuad back) noexcept
{
    return { __builtin_shufflevector (front, back, 0, 2, 4, 6), __builtin_shufflevector (front, back, 1, 3, 5, 7) };
}

// Four samples of each of two channels to eight consecutive values in which the channels
// alternate.
inline void storeInterleaved (float* destination, FloatQuad first, FloatQuad second) noexcept
{
    storeQuad (destination, __builtin_shufflevector (first, second, 0, 4, 1, 5));
    storeQuad (destination + 4, __builtin_shufflevector (first, second, 2, 6, 3, 7));
}

// The values at four places of an array (even) and the values just after them (odd):
// each place gives both in one load of two neighbours.
inline EvenAndOdd gatherNeighbours (const float* base, IntQuad at) noexcept
{
    // The indices are never negative: read as unsigned, they need no sign extension.
    const auto place = [base, at] (int lane) { return base + (std::uint32_t) at[lane]; };
    return evenAndOdd (joinPairs (place (0), place (1)), joinPairs (place (2), place (3)));
}

// The lanes of a comparison's result that are set, as the bits 1 << lane.
inline int setLanes (IntQuad comparison) noexcept
{
#if defined (__SSE__)
    return _mm_movemask_ps ((__m128) comparison);
#else
    return (comparison[0] != 0 ? 1 : 0) | (comparison[1] != 0 ? 2 : 0) | (comparison[2] != 0 ? 4 : 0) | (comparison[3] != 0 ? 8 : 0);
#endif
}

// A table is read at an index (never negative, below the last point) by linear
// interpolation between the two neighbouring points, as the framework's lookup tables
// read one: the index is split into the point below it and the fraction beyond, stored,
// and read back to interpolate. Read back from memory, each of four points is loaded on
// its own, where picking them out of a vector would take an instruction apiece.
inline void storeLocated (FloatQuad index, int* points, float* fractions) noexcept
{
    const auto point = __builtin_convertvector (index, IntQuad);
    std::memcpy (points, &point, sizeof (point));
    storeQuad (fractions, index - __builtin_convertvector (point, FloatQuad));
}

inline void storeLocated (float index, int* point, float* fraction) noexcept
{
    *point = (int) index;
    *fraction = index - (float) *point;
}

inline FloatQuad interpolateAt (const float* table, const int* points, const float* fractions) noexcept
{
    const auto [below, above] = gatherNeighbours (table, loadQuad<IntQuad> (points));
    return below + loadQuad<FloatQuad> (fractions) * (above - below);
}

inline float interpolateAt (const float* table, int point, float fraction) noexcept
{
    return table[point] + fraction * (table[point + 1] - table[point]);
}
