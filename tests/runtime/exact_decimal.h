/*
 * exactDecimal turns a double into its full decimal digits and a point position;
 * referenceOneDecimal rounds those digits twice and writes the text. The two roundings must stay
 * separate and in this order: 0.35 is stored slightly below the tie, its first 17 digits round to
 * 34999999999999998, and the second rounding then counts the 4 and its nines as a 5 and gives 0.4.
 * Both functions take finite values, and nothing is kept between calls.
 */
#pragma once
// Test reference: the exact decimal expansion of a double by big-integer
// arithmetic, independent of the library's digit generation.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velkora::testing {

// Trailing zeros are dropped as well, so 250 is "25" with position 3 and 0.5 is "5" with position
// 0. Zero has no digits at all and position 0.
struct DecimalExpansion {
    std::string digits;   // all significant digits, no leading zeros
    int pointPosition;    // value = 0.digits * 10^pointPosition
};

// The sign is dropped here; a caller that needs it must take it from x.
inline DecimalExpansion exactDecimal(double x)
{
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(x), &exponent);
    // frexp gives a mantissa of at least 0.5 and below 1 with at most 53 bits, so scaling by 2^53
    // yields a whole number and the cast loses nothing. Zero stays zero.
    auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    exponent -= 53;
    // value = m * 2^exponent. Little-endian base-10^9 limbs.
    std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(m % 1000000000u),
                                     static_cast<std::uint32_t>((m / 1000000000u) % 1000000000u),
                                     static_cast<std::uint32_t>(m / 1000000000000000000u)};
    // Multiplies the whole number in place, lowest limb first. A limb below 10^9 times a 32-bit
    // factor plus the carry fits in 64 bits.
    auto multiply = [&limbs](std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product % 1000000000u);
            carry = product / 1000000000u;
        }
        while (carry) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
            carry /= 1000000000u;
        }
    };
    int decimalShift = 0; // value = integer * 10^-decimalShift
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i)
            multiply(2);
    } else {
        // A factor 2^-k equals 5^k * 10^-k, so the number stays whole and only the point moves.
        // For 0.5, m is 2^52 and k is 53: the integer becomes 5 * 10^52, which has 53 digits, and
        // the point ends at 53 - 53 = 0.
        for (int i = 0; i < -exponent; ++i)
            multiply(5);
        decimalShift = -exponent;
    }
    std::string text;
    for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
        std::string part = std::to_string(*it);
        // Limbs after the first one written need their leading zeros: a limb of 7 stands for
        // 000000007.
        if (!text.empty())
            part.insert(0, 9 - part.size(), '0');
        text += part;
    }
    const auto first = text.find_first_not_of('0');
    if (first == std::string::npos)
        return {"", 0};
    text.erase(0, first);
    // Counted before the trailing zeros go, because they still belong to the integer's length.
    const int point = static_cast<int>(text.size()) - decimalShift;
    const auto last = text.find_last_not_of('0');
    text.erase(last + 1);
    return {text, point};
}

// "%.1f" by the rule: 17 significant digits (ties to even), then one decimal
// (ties away from zero, 4 followed by 9...9[89] with at least three digits counts as 5).
inline std::string referenceOneDecimal(double x, char separator)
{
    DecimalExpansion e = exactDecimal(x);
    std::string d = e.digits;
    int point = e.pointPosition;
    if (d.size() > 17) {
        const std::string rest = d.substr(17);
        d.resize(17);
        // The exact remaining digits decide, so a tie is a 5 with nothing but zeros behind it.
        const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
        const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        const bool odd = (d.back() - '0') % 2 == 1;
        if (above || (tie && odd)) {
            int i = 16;
            while (i >= 0 && d[static_cast<std::size_t>(i)] == '9')
                d[static_cast<std::size_t>(i--)] = '0';
            // Seventeen nines became zeros: put a 1 in front, drop one zero to keep 17 digits, and
            // move the point up by one.
            if (i < 0) {
                d.insert(d.begin(), '1');
                d.pop_back();
                ++point;
            } else {
                ++d[static_cast<std::size_t>(i)];
            }
        }
    }
    d.resize(17, '0');
    // Now value = 0.d * 10^point with exactly 17 digits. Integer part and fraction digits.
    std::string integerPart;
    std::string fraction;
    if (point <= 0) {
        integerPart = "0";
        fraction = std::string(static_cast<std::size_t>(-point), '0') + d;
    } else if (point >= 17) {
        integerPart = d + std::string(static_cast<std::size_t>(point - 17), '0');
    } else {
        integerPart = d.substr(0, static_cast<std::size_t>(point));
        fraction = d.substr(static_cast<std::size_t>(point));
    }
    if (fraction.empty())
        fraction = "0";
    // fraction[0] is kept, fraction[1] is the first dropped digit.
    std::string kept = integerPart + fraction[0];
    bool up = false;
    if (fraction.size() > 1) {
        const std::string dropped = fraction.substr(1);
        if (dropped[0] >= '5') {
            up = true;
        } else if (dropped[0] == '4' && dropped.size() >= 4) {
            // Behind the 4 there must be nines up to the last digit, which may be 8 or 9. A 4
            // followed by 9963 therefore stays down.
            const std::string tail = dropped.substr(1);
            up = tail.substr(0, tail.size() - 1).find_first_not_of('9') == std::string::npos &&
                 (tail.back() == '8' || tail.back() == '9');
        }
    }
    if (up) {
        // The carry runs through the kept decimal into the integer part: 9999.96 keeps 99999 and
        // becomes 100000, written as 10000.0.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    std::size_t leadingZeros = 0;
    while (leadingZeros + 2 < kept.size() && kept[leadingZeros] == '0')
        ++leadingZeros;
    kept.erase(0, leadingZeros);
    // The sign comes from x and not from the rounded digits, so -0.04 gives "-0.0".
    std::string text = x < 0 ? "-" : "";
    text += kept.substr(0, kept.size() - 1);
    text += separator;
    text += kept.back();
    return text;
}

} // namespace velkora::testing
