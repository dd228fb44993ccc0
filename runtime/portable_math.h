#pragma once
// e^x and ln x from additions, multiplications and divisions alone, for what
// must come out with the same bits on every platform and in every C library
// (the counts generator). Accurate to about one unit in the last place, not
// correctly rounded. The model's own ln and the chain's exponentials
// (fast_math.h) are not replaced by these.

namespace velkora {

// e^x for finite x: 0 below about -745, +infinity above about 709.78.
double portableExp(double x);

// ln x for finite x > 0.
double portableLn(double x);

// arcsin x for -1 <= x <= 1, in radians: through arctan, its argument
// halved twice, then its series.
double portableAsin(double x);

// ln k! for k >= 0: exact sums of logarithms up to 15, Stirling's series above.
double portableLogFactorial(long long k);

} // namespace velkora
