#pragma once

// Two values in the lanes of one vector register (a GCC and Clang extension; compilers
// without vector units split it into two scalars). Arithmetic works lane by lane with
// the same IEEE rounding as on scalars, so a stereo pair processed this way gives
// exactly the samples of two single-channel loops.
using FloatPair = float __attribute__ ((vector_size (2 * sizeof (float))));
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));
