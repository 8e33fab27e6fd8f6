#include "dsp/PhaseSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
    float steppedOneByOne (float phase, float increment, int steps)
    {
        for (int i = 0; i < steps; ++i)
            phase = advancePhase (phase, increment);

        return phase;
    }

    void expectSameAsStepping (float phase, float increment, int steps)
    {
        ASSERT_EQ (phaseAfterSteps (phase, increment, steps), steppedOneByOne (phase, increment, steps))
            << "phase " << phase << ", increment " << increment << ", steps " << steps;
    }
}

// Increments whose rounding is a tie in some binade (k + 1/2 spacings of it), too small to
// move the phase, exactly half a spacing, and large ones; phases at 0, tiny, at the top
// of a binade and just below 1; runs that cross binades and wrap.
TEST (PhaseSteps, edgeCasesGiveExactlyWhatSteppingGives)
{
    const float increments[] = { 1.0f / 48000.0f, 0.001f / 192000.0f, 120.0f / 8000.0f, 1.0f / 1024.0f,
                                 std::ldexp (3.0f, -25), std::ldexp (5.0f, -26), std::ldexp (1.0f, -25),
                                 std::ldexp (1.0f, -26), std::ldexp (1.0f, -40), 0.3f, 0.4999f, 0.0f,
                                 std::nextafter (0.5f, 0.0f) };
    const float phases[] = { 0.0f, 1.0e-30f, std::ldexp (1.0f, -20), std::nextafter (0.5f, 0.0f), 0.5f,
                             std::nextafter (1.0f, 0.0f), 0.25f, 0.7f };

    for (auto increment : increments)
        for (auto phase : phases)
            for (auto steps : { 0, 1, 2, 3, 1000, 70000 })
                expectSameAsStepping (phase, increment, steps);
}

TEST (PhaseSteps, randomPhasesIncrementsAndRunsGiveExactlyWhatSteppingGives)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<float> exponent (-30.0f, -1.0f);
    std::uniform_int_distribution<int> steps (0, 20000);

    for (int i = 0; i < 3000; ++i)
        expectSameAsStepping (unit (random), std::exp2 (exponent (random)), steps (random));
}
