#include "runtime/exact_ln.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velkora {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// An unsigned fixed-point number: value = limbs / 2^fractionBits, limbs[0] least significant.
constexpr int limbCount = 4;
constexpr int fractionBits = 246; // 10 integer bits: |ln x| < 745
using Fixed = std::array<u64, limbCount>;

Fixed add(const Fixed& a, const Fixed& b)
{
    Fixed r{};
    u64 carry = 0;
    for (int i = 0; i < limbCount; ++i) {
        const u128 s = static_cast<u128>(a[i]) + b[i] + carry;
        r[i] = static_cast<u64>(s);
        carry = static_cast<u64>(s >> 64);
    }
    return r;
}

// a - b for a >= b.
Fixed subtract(const Fixed& a, const Fixed& b)
{
    Fixed r{};
    u64 borrow = 0;
    for (int i = 0; i < limbCount; ++i) {
        const u128 d = static_cast<u128>(a[i]) - b[i] - borrow;
        r[i] = static_cast<u64>(d);
        borrow = static_cast<u64>(d >> 64) ? 1 : 0;
    }
    return r;
}

bool isZero(const Fixed& a)
{
    for (u64 limb : a)
        if (limb)
            return false;
    return true;
}

// a * b / 2^fractionBits, truncated.
Fixed multiply(const Fixed& a, const Fixed& b)
{
    std::array<u64, 2 * limbCount + 1> product{};
    for (int i = 0; i < limbCount; ++i) {
        u64 carry = 0;
        for (int j = 0; j < limbCount; ++j) {
            const u128 t = static_cast<u128>(a[i]) * b[j] + product[i + j] + carry;
            product[i + j] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        product[i + limbCount] = carry;
    }
    Fixed r{};
    const int limbShift = fractionBits / 64, bitShift = fractionBits % 64;
    for (int i = 0; i < limbCount; ++i) {
        const u64 low = product[i + limbShift];
        const u64 high = product[i + limbShift + 1];
        r[i] = bitShift ? (low >> bitShift) | (high << (64 - bitShift)) : low;
    }
    return r;
}

// a / d for a small divisor, truncated.
Fixed divide(const Fixed& a, u64 d)
{
    Fixed r{};
    u128 remainder = 0;
    for (int i = limbCount - 1; i >= 0; --i) {
        const u128 current = (remainder << 64) | a[i];
        r[i] = static_cast<u64>(current / d);
        remainder = current % d;
    }
    return r;
}

// n / d * 2^fractionBits for integers n < 2^60 and d < 2^60, truncated: long division limb by limb.
Fixed quotient(u64 n, u64 d)
{
    // The dividend n 2^fractionBits in limbs, from the top.
    std::array<u64, limbCount + 1> dividend{};
    const int limb = fractionBits / 64, bit = fractionBits % 64;
    dividend[limb] = n << bit;
    dividend[limb + 1] = bit ? n >> (64 - bit) : 0;
    Fixed r{};
    u128 remainder = 0;
    for (int i = limbCount; i >= 0; --i) {
        const u128 current = (remainder << 64) | dividend[i];
        const u64 q = static_cast<u64>(current / d);
        remainder = current % d;
        if (i < limbCount)
            r[i] = q;
    }
    return r;
}

// atanh(f) = f + f^3/3 + f^5/5 + ... for 0 <= f < 1/2.
Fixed atanhSeries(const Fixed& f)
{
    const Fixed f2 = multiply(f, f);
    Fixed power = f;
    Fixed sum = f;
    for (u64 n = 3;; n += 2) {
        power = multiply(power, f2);
        if (isZero(power))
            break;
        sum = add(sum, divide(power, n));
    }
    return sum;
}

const Fixed& ln2()
{
    // ln 2 = 2 atanh(1/3)
    static const Fixed value = [] {
        const Fixed s = atanhSeries(quotient(1, 3));
        return add(s, s);
    }();
    return value;
}

// The signed fixed-point value (negative where `negative`) rounded to the nearest double.
double toDouble(const Fixed& magnitude, bool negative)
{
    int top = -1;
    for (int i = limbCount - 1; i >= 0 && top < 0; --i)
        if (magnitude[i])
            top = i * 64 + 63 - __builtin_clzll(magnitude[i]);
    if (top < 0)
        return 0.0;
    auto bitAt = [&](int position) -> u64 {
        return position < 0 ? 0 : (magnitude[position / 64] >> (position % 64)) & 1;
    };
    // The 53 bits from the top, the rounding bit below them and whether any bit below that is set.
    u64 mantissa = 0;
    for (int p = top; p > top - 53; --p)
        mantissa = (mantissa << 1) | bitAt(p);
    const u64 roundBit = bitAt(top - 53);
    bool sticky = false;
    for (int p = top - 54; p >= 0 && !sticky; --p)
        sticky = bitAt(p) != 0;
    if (roundBit && (sticky || (mantissa & 1)))
        ++mantissa; // may become 2^53: still exact as a double
    const double value = std::ldexp(static_cast<double>(mantissa), top - 52 - fractionBits);
    return negative ? -value : value;
}

// The fixed-point value of a double v >= 2^-180, exactly.
Fixed fixedOf(double v)
{
    int e = 0;
    const double fraction = std::frexp(v, &e);
    const u64 mantissa = static_cast<u64>(std::ldexp(fraction, 53));
    Fixed r{};
    const int shift = e - 53 + fractionBits; // the mantissa's lowest bit in the fixed point
    for (int bit = 0; bit < 53; ++bit)
        if ((mantissa >> bit) & 1) {
            const int position = shift + bit;
            r[position / 64] |= u64{1} << (position % 64);
        }
    return r;
}

// ln m for 1/2 <= m < 2 in fixed point: its magnitude, and whether it is negative.
Fixed lnMagnitude(double m, bool& negative)
{
    int e = 0;
    const double fraction = std::frexp(m, &e);
    const u64 mantissa = static_cast<u64>(std::ldexp(fraction, e + 53)); // m 2^53, below 2^54
    constexpr u64 one = 1ULL << 53;
    negative = mantissa < one;
    const Fixed f = quotient(negative ? one - mantissa : mantissa - one, mantissa + one);
    const Fixed half = atanhSeries(f);
    return add(half, half);
}

} // namespace

DoubleDouble exactLnNearOne(double m)
{
    if (m == 1.0)
        return {0.0, 0.0};
    bool negative = false;
    const Fixed magnitude = lnMagnitude(m, negative);
    const double high = toDouble(magnitude, false);
    const Fixed rest = subtract(magnitude, fixedOf(high));
    // ln m lies within half an ulp of `high`; the rest may be of either sign.
    const bool restNegative = (rest[limbCount - 1] >> 63) != 0;
    Fixed restMagnitude = rest;
    if (restNegative) {
        restMagnitude = subtract(Fixed{}, rest);
    }
    const double low = toDouble(restMagnitude, restNegative);
    return negative ? DoubleDouble{-high, -low} : DoubleDouble{high, low};
}

double exactLn(double x)
{
    if (std::isnan(x) || x < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (std::isinf(x))
        return x;
    if (x == 1.0)
        return 0.0;
    // x = mantissa 2^(e - 53), mantissa a 53-bit integer (subnormals normalised).
    int e = 0;
    const double fraction = std::frexp(x, &e); // [0.5, 1)
    u64 mantissa = static_cast<u64>(std::ldexp(fraction, 53));
    // m = mantissa 2^-53 in [sqrt(1/2), sqrt(2)): 2^53 sqrt(1/2) = 6369051672525772.6...
    if (mantissa < 6369051672525773ULL) {
        mantissa <<= 1;
        --e;
    }
    // Now x = (mantissa / 2^53) 2^e with mantissa / 2^53 in [sqrt(1/2), sqrt(2)).
    constexpr u64 one = 1ULL << 53;
    const bool below = mantissa < one;
    const u64 numerator = below ? one - mantissa : mantissa - one;
    const Fixed f = quotient(numerator, mantissa + one);
    Fixed lnM = atanhSeries(f);
    lnM = add(lnM, lnM); // |ln m|, of the sign of m - 1

    // e ln 2 + ln m, with the signs of both.
    const Fixed eLn2 = [&] {
        Fixed r{};
        const u64 count = static_cast<u64>(e < 0 ? -e : e);
        // count < 1100: the product fits, limb by limb.
        u64 carry = 0;
        for (int i = 0; i < limbCount; ++i) {
            const u128 t = static_cast<u128>(ln2()[i]) * count + carry;
            r[i] = static_cast<u64>(t);
            carry = static_cast<u64>(t >> 64);
        }
        return r;
    }();
    const bool eNegative = e < 0;
    if (e == 0)
        return toDouble(lnM, below);
    if (eNegative == below)
        return toDouble(add(eLn2, lnM), eNegative);
    // Opposite signs: |e ln 2| >= ln 2 > 0.35 > |ln m|.
    return toDouble(subtract(eLn2, lnM), eNegative);
}

} // namespace velkora
