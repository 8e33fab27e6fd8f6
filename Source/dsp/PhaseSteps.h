#pragma once

#include <cstdint>
#include <cstring>

// The phase of an oscillator runs through 0..1 once per cycle: each sample adds the
// increment, and a phase that reaches 1 drops back by 1.
inline float advancePhase (float phase, float increment) noexcept
{
    phase += increment;

    if (phase >= 1.0f)
        phase -= 1.0f;

    return phase;
}

// The phase after a number of calls of advancePhase, exactly as calling it that many
// times gives it, without taking the steps one by one. Within a binade (the floats
// from one power of two up to the next) the floats are evenly spaced, so adding the
// increment to any of them rounds the sum the same way: each step adds the increment
// rounded to that spacing, as long as the sum stays below the binade's last float (so
// no phase reaches 1 either) and the rounding is no tie, whose direction would depend
// on the phase. Such steps are taken together, in whole spacings; the others one by one.
inline float phaseAfterSteps (float phase, float increment, int steps) noexcept
{
    const auto bitsOf = [] (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    };

    constexpr std::uint32_t mantissaBits = 23, hiddenBit = 1u << mantissaBits, mantissaMask = hiddenBit - 1;
    constexpr std::uint32_t exponentOfOne = 127;

    while (steps > 0)
    {
        const auto phaseBits = bitsOf (phase), incrementBits = bitsOf (increment);
        const auto phaseExponent = phaseBits >> mantissaBits; // the sign bit too: negatives never qualify
        const auto incrementExponent = incrementBits >> mantissaBits;

        // Positive normal phases below 1 and increments smaller than the phase's binade.
        const auto evenSteps = phaseExponent > 0 && phaseExponent < exponentOfOne && incrementExponent > 0
                               && incrementExponent < phaseExponent;

        if (evenSteps)
        {
            // The increment in spacings of the phase's binade, rounded to the nearest.
            const auto shift = phaseExponent - incrementExponent;
            const auto incrementMantissa = (incrementBits & mantissaMask) | hiddenBit;
            const auto half = shift <= 25 ? 1u << (shift - 1) : 0u;
            const auto below = shift <= 25 ? incrementMantissa & ((1u << shift) - 1) : incrementMantissa;
            const auto spacings = shift <= 25 ? (incrementMantissa >> shift) + (below > half ? 1u : 0u) : 0u;

            if (below != half || shift > 25)
            {
                // An increment below half a spacing never moves the phase.
                if (spacings == 0)
                    return phase;

                const auto phaseSpacings = (phaseBits & mantissaMask) | hiddenBit;
                const auto room = (2 * hiddenBit - 1) - phaseSpacings;
                const auto together = room / spacings < (std::uint32_t) steps ? (int) (room / spacings) : steps;

                if (together > 0)
                {
                    const auto moved = (phaseExponent << mantissaBits) | ((phaseSpacings + (std::uint32_t) together * spacings) & mantissaMask);
                    std::memcpy (&phase, &moved, sizeof (phase));
                    steps -= together;
                    continue;
                }
            }
        }

        phase = advancePhase (phase, increment);
        --steps;
    }

    return phase;
}
