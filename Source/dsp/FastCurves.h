#pragma once

#include "BitCast.h"

#include <cmath>
#include <cstdint>

namespace qlon
{
// Single-precision sin, tanh and cube for the distortion curves. Each is worked out in
// double precision and rounded to float once, so it gives the correctly rounded result
// in all but the rarest cases: within float rounding of the library's own
// single-precision functions. They have no branches and no calls, which makes them
// several times cheaper than the library's; sin and tanh hold for arguments up to the
// limits below, beyond which (and for NaN) callers use the library functions.
namespace fastcurves
{
    constexpr float sineArgumentLimit = 65536.0f;
    constexpr float tanhArgumentLimit = 300.0f;

    // Horner's rule: the polynomial in x whose highest coefficient comes first, the rest
    // in falling powers.
    template <typename... Lower>
    inline double horner (double x, double highest, Lower... lower) noexcept
    {
        auto sum = highest;
        ((sum = x * sum + lower), ...);
        return sum;
    }

    // Adding 1.5 × 2^52 rounds a value below 2^51 in magnitude to an integer, halves to
    // even, and leaves that integer in the low bits of the sum's mantissa.
    constexpr double integerShifter = 6755399441055744.0;

    // sin x = ±sin r for x = k·π + r, |r| ≤ π/2, the sign flipping with odd k; π in two
    // parts so that k times the first is exact up to the argument limit. The series of
    // sin r stops where its next term falls below 1e-11.
    inline float sine (float x) noexcept
    {
        constexpr double piHigh = 3.14159265346825122834e+00;
        constexpr double piLow = 1.21542010130123844986e-10;
        constexpr double inversePi = 3.18309886183790671538e-01;

        const auto wide = (double) x;
        const auto shifted = wide * inversePi + integerShifter;
        const auto k = shifted - integerShifter;
        const auto r = -k * piLow + (-k * piHigh + wide);
        const auto z = r * r;
        const auto odd = horner (z, -1.0 / 1307674368000.0, 1.0 / 6227020800, -1.0 / 39916800, 1.0 / 362880,
                                 -1.0 / 5040, 1.0 / 120, -1.0 / 6);
        const auto series = (r * z) * odd + r;
        return (float) bitCast<double> (bitCast<std::uint64_t> (series) ^ (bitCast<std::uint64_t> (shifted) << 63));
    }

    // e^y - 1 for |y| ≤ 700, accurate near 0 too: y = k·ln 2 + r with |r| ≤ ln 2 / 2,
    // e^r - 1 by its series, 2^k put straight into the exponent bits.
    inline double expMinusOne (double y) noexcept
    {
        constexpr double lnTwoHigh = 6.93147180369123816490e-01;
        constexpr double lnTwoLow = 1.90821492927058770002e-10;
        constexpr double inverseLnTwo = 1.44269504088896338700e+00;

        const auto shifted = y * inverseLnTwo + integerShifter;
        const auto k = shifted - integerShifter;
        const auto r = -k * lnTwoLow + (-k * lnTwoHigh + y);
        const auto rest = horner (r, 1.0 / 39916800, 1.0 / 3628800, 1.0 / 362880, 1.0 / 40320, 1.0 / 5040, 1.0 / 720,
                                  1.0 / 120, 1.0 / 24, 1.0 / 6, 1.0 / 2);
        const auto series = (r * r) * rest + r;
        const auto scale = bitCast<double> ((bitCast<std::uint64_t> (shifted) + 1023) << 52);
        return scale * series + (scale - 1.0);
    }

    // tanh |x| = (e^2|x| - 1) / (e^2|x| + 1), with the sign of x.
    inline float tanh (float x) noexcept
    {
        const auto wide = (double) x;
        const auto grown = expMinusOne (2.0 * std::abs (wide));
        return (float) std::copysign (grown / (grown + 2.0), wide);
    }

    // u³ with the product of three floats rounded once.
    inline float cube (float u) noexcept
    {
        const auto wide = (double) u;
        return (float) (wide * wide * wide);
    }
}
} // namespace qlon
