#pragma once
// The natural logarithm, correctly rounded (to nearest) for every double: the
// one definition of ln that does not depend on the C library, so that every
// build, native or WebAssembly, gives the same bits.
//
// Method: x = m 2^e with sqrt(1/2) <= m < sqrt(2), then
//   ln x = e ln 2 + 2 atanh(f),  f = (m - 1) / (m + 1),  |f| < 0.1716,
//   atanh(f) = f + f^3/3 + f^5/5 + ...
// in fixed point with 246 fraction bits (four 64-bit limbs), which is exact
// to better than 2^-238 absolutely; |ln x| >= 2^-54 for x != 1, so the
// result is known to 2^-184 relatively, far beyond the 2^-118 that the
// hardest double arguments of ln need to round correctly. The sum is then
// rounded once, to nearest.

namespace velkora {

// ln x: NaN for a NaN or x < 0, -infinity for 0, +infinity for +infinity.
double correctlyRoundedLn(double x);

} // namespace velkora
