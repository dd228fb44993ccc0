#pragma once
// The natural logarithm, correctly rounded (to nearest) for every double: the
// one definition of ln that does not depend on the C library, so that every
// build, native or WebAssembly, gives the same bits.
//
// Ziv's method: a fast path in double-double arithmetic whose relative error
// is below 2^-67, and the exact path (exact_ln.h) only where the fast result
// lies too close to the midpoint between two doubles to decide the rounding.
//
// Fast path: x = m 2^e with sqrt(1/2) <= m < sqrt(2), and c = i/512 the
// nearest of the table's centres (i = 362 .. 724), r = 1/c rounded:
//   ln x = e ln 2 - ln r + log1p(z),  z = m r - 1 (exact, |z| < 2^-9.4),
//   log1p(z) = z - z^2/2 + z^3 (1/3 - z/4 + ... + z^6/9)
// with ln 2 and -ln r from the exact path, as pairs of doubles; z and z^2
// exact as pairs, the cubic tail in plain double. The error: below 2^-68 |z|
// for x near 1 (e = 0, c = 1, where the result is log1p(z) alone), below
// 2^-79 absolutely elsewhere, where |ln x| > 2^-10.1. The rounding is taken
// where both ends of an interval of 2^-62 |result| around it round alike.

namespace velkora {

// ln x: NaN for a NaN or x < 0, -infinity for 0, +infinity for +infinity.
double correctlyRoundedLn(double x);

// The fast path alone, for finite x > 0 other than 1: true with the
// correctly rounded ln x in `result` where it can decide, false where the
// exact path must.
bool fastCorrectlyRoundedLn(double x, double& result);

} // namespace velkora
