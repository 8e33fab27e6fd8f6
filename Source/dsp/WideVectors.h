#pragma once

#include <atomic>
#include <type_traits>

// Hot loops compiled twice more: for processors with AVX2 and FMA, whose vectors are
// twice as wide and whose instructions take three operands, and for those that also have
// AVX-512 (F and VL), whose 32 vector registers hold the states of all the chains a loop
// steps together. The copy is chosen once, when the plug-in loads. The copies contract
// no multiply and add into one rounding (the project's sources are compiled with
// -ffp-contract=off), so their arithmetic, and every sample, stay the same as the
// baseline build's. The one exception is asked for: work that takes an argument is told
// whether the copy has fused multiply-add instructions (the copies run only on processors
// that have them, as nearly every one with AVX2 does), and the distortion curves, which
// only need to stay within float rounding, then use them.
//
// The AVX-512 copy keeps to vectors of 256 bits at most (where the compiler takes that
// preference): while 512-bit instructions are in flight, Intel processors stop one of
// their three vector ports, and the master loop is bound by those ports.
enum class VectorCopy
{
    baseline,
    avx2,
    avx512
};

#if (defined (__x86_64__) || defined (__i386__)) && (defined (__GNUC__) || defined (__clang__))
 #define FERROVEX_AVX2_COPY __attribute__ ((target ("avx2,fma"), flatten))
 #if defined (__clang__)
  #define FERROVEX_AVX512_COPY __attribute__ ((target ("avx2,fma,avx512f,avx512vl"), flatten))
 #else
  #define FERROVEX_AVX512_COPY __attribute__ ((target ("avx2,fma,avx512f,avx512vl,prefer-vector-width=256"), flatten))
 #endif

inline VectorCopy widestCopyOfProcessor() noexcept
{
    __builtin_cpu_init();

    // The wide copies use fused multiply-add too (see above).
    if (__builtin_cpu_supports ("avx2") == 0 || __builtin_cpu_supports ("fma") == 0)
        return VectorCopy::baseline;

    return __builtin_cpu_supports ("avx512f") != 0 && __builtin_cpu_supports ("avx512vl") != 0 ? VectorCopy::avx512
                                                                                              : VectorCopy::avx2;
}
#else
 #define FERROVEX_AVX2_COPY
 #define FERROVEX_AVX512_COPY
inline VectorCopy widestCopyOfProcessor() noexcept { return VectorCopy::baseline; }
#endif

// The copy that runs: the widest the processor can run (asked when the plug-in loads, so
// the audio thread never waits on the first ask). Tests choose others to compare them.
inline std::atomic<VectorCopy> vectorCopyInUse { widestCopyOfProcessor() };

// Calls work with std::true_type or std::false_type for whether the copy has fused
// multiply-add instructions, where it takes that argument, and without one otherwise.
template <bool fused, typename Work>
inline void runKnowingFusedMultiplyAdd (Work& work) noexcept
{
    if constexpr (std::is_invocable_v<Work&, std::bool_constant<fused>>)
        work (std::bool_constant<fused> {});
    else
        work();
}

// Everything the work calls that the compiler can see is compiled into these copies.
template <typename Work>
FERROVEX_AVX2_COPY void runAvx2Copy (Work& work) noexcept
{
    runKnowingFusedMultiplyAdd<true> (work);
}

template <typename Work>
FERROVEX_AVX512_COPY void runAvx512Copy (Work& work) noexcept
{
    runKnowingFusedMultiplyAdd<true> (work);
}

// Runs work in the copy chosen.
template <typename Work>
void runFastestCopy (Work&& work) noexcept
{
    switch (vectorCopyInUse.load (std::memory_order_relaxed))
    {
        case VectorCopy::avx512: runAvx512Copy (work); break;
        case VectorCopy::avx2: runAvx2Copy (work); break;
        case VectorCopy::baseline: runKnowingFusedMultiplyAdd<false> (work); break;
    }
}
