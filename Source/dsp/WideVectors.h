#pragma once

#include <atomic>

// Hot loops compiled a second time for processors with AVX2, whose vectors are twice as
// wide and whose instructions take three operands; the copy is chosen once, when the
// plug-in loads. The copy is built without FMA, so its arithmetic, and every sample,
// stay the same as the baseline build's.
#if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
 #define FERROVEX_WIDE_COPY __attribute__ ((target ("avx2"), flatten))

inline bool processorHasWideVectors() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}
#else
 #define FERROVEX_WIDE_COPY
inline bool processorHasWideVectors() noexcept { return false; }
#endif

// Whether the wide copy runs: wherever the processor can run it (asked when the plug-in
// loads, so the audio thread never waits on the first ask). Tests turn it off to compare
// the two copies.
inline std::atomic<bool> wideCopyInUse { processorHasWideVectors() };

// Everything the work calls that the compiler can see is compiled into this copy.
template <typename Work>
FERROVEX_WIDE_COPY void runWideCopy (Work& work) noexcept
{
    work();
}

// Runs work in the copy the processor can run.
template <typename Work>
void runFastestCopy (Work&& work) noexcept
{
    if (wideCopyInUse.load (std::memory_order_relaxed))
        runWideCopy (work);
    else
        work();
}
