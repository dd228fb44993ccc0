#pragma once
// Sums and products of doubles without rounding error, as pairs high + low
// (Knuth's TwoSum, Dekker's Fast2Sum and his product with Veltkamp's
// splitting). Only the round-to-nearest operations +, -, * are used, no
// fused multiply-add, so that every build gives the same bits. Exact as long
// as nothing overflows or underflows.

namespace velkora {

struct DoubleDouble {
    double high = 0.0;
    double low = 0.0;
};

// a + b exactly, for any a and b.
inline DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bVirtual = s - a;
    const double aVirtual = s - bVirtual;
    return {s, (a - aVirtual) + (b - bVirtual)};
}

// a + b exactly, where |a| >= |b| (or a is 0).
inline DoubleDouble fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a split into two halves of 26 bits each, a = high + low.
inline DoubleDouble split(double a)
{
    const double t = 134217729.0 * a; // 2^27 + 1
    const double high = t - (t - a);
    return {high, a - high};
}

// a * b exactly.
inline DoubleDouble twoProduct(double a, double b)
{
    const double p = a * b;
    const DoubleDouble x = split(a), y = split(b);
    return {p, ((x.high * y.high - p) + x.high * y.low + x.low * y.high) + x.low * y.low};
}

} // namespace velkora
