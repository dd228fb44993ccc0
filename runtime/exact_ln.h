#pragma once
// The exact path of the correctly rounded ln: the logarithm in fixed point
// with 246 fraction bits (four 64-bit limbs), rounded once. Slow (about a
// microsecond), but right for every double; the fast path of
// correctlyRoundedLn falls back on it where it cannot decide the rounding.
//
// Method: x = m 2^e with sqrt(1/2) <= m < sqrt(2), then
//   ln x = e ln 2 + 2 atanh(f),  f = (m - 1) / (m + 1),  |f| < 0.1716,
//   atanh(f) = f + f^3/3 + f^5/5 + ...
// which is exact to better than 2^-238 absolutely; |ln x| >= 2^-54 for
// x != 1, so the result is known to 2^-184 relatively, far beyond the
// 2^-118 that the hardest double arguments of ln need to round correctly.

#include "runtime/double_double.h"

namespace velkora {

// ln x correctly rounded: NaN for a NaN or x < 0, -infinity for 0,
// +infinity for +infinity.
double exactLn(double x);

// ln m for 1/2 <= m < 2 as high + low: high is ln m rounded to nearest and
// low the rest rounded to nearest, so that high + low is within 2^-105 |ln m|.
DoubleDouble exactLnNearOne(double m);

} // namespace velkora
