#pragma once

// Values in the lanes of one vector register (a GCC and Clang extension; compilers
// without vector units split them into scalars). Arithmetic works lane by lane with the
// same IEEE rounding as on scalars, and __builtin_convertvector from float to int
// truncates as a cast does, so a stereo pair or a run of samples processed this way gives
// exactly the values of the scalar loop.
using FloatPair = float __attribute__ ((vector_size (2 * sizeof (float))));
using IntPair = int __attribute__ ((vector_size (2 * sizeof (int))));
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));
using FloatQuad = float __attribute__ ((vector_size (4 * sizeof (float))));
using IntQuad = int __attribute__ ((vector_size (4 * sizeof (int))));
