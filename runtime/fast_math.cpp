#include "runtime/fast_math.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velkora {

namespace {

// 2^(j/64), j = 0 .. 63, correctly rounded.
constexpr std::array<double, 64> exp2Sixtyfourths = {
    0x1.0000000000000p+0,
    0x1.02c9a3e778061p+0,
    0x1.059b0d3158574p+0,
    0x1.0874518759bc8p+0,
    0x1.0b5586cf9890fp+0,
    0x1.0e3ec32d3d1a2p+0,
    0x1.11301d0125b51p+0,
    0x1.1429aaea92de0p+0,
    0x1.172b83c7d517bp+0,
    0x1.1a35beb6fcb75p+0,
    0x1.1d4873168b9aap+0,
    0x1.2063b88628cd6p+0,
    0x1.2387a6e756238p+0,
    0x1.26b4565e27cddp+0,
    0x1.29e9df51fdee1p+0,
    0x1.2d285a6e4030bp+0,
    0x1.306fe0a31b715p+0,
    0x1.33c08b26416ffp+0,
    0x1.371a7373aa9cbp+0,
    0x1.3a7db34e59ff7p+0,
    0x1.3dea64c123422p+0,
    0x1.4160a21f72e2ap+0,
    0x1.44e086061892dp+0,
    0x1.486a2b5c13cd0p+0,
    0x1.4bfdad5362a27p+0,
    0x1.4f9b2769d2ca7p+0,
    0x1.5342b569d4f82p+0,
    0x1.56f4736b527dap+0,
    0x1.5ab07dd485429p+0,
    0x1.5e76f15ad2148p+0,
    0x1.6247eb03a5585p+0,
    0x1.6623882552225p+0,
    0x1.6a09e667f3bcdp+0,
    0x1.6dfb23c651a2fp+0,
    0x1.71f75e8ec5f74p+0,
    0x1.75feb564267c9p+0,
    0x1.7a11473eb0187p+0,
    0x1.7e2f336cf4e62p+0,
    0x1.82589994cce13p+0,
    0x1.868d99b4492edp+0,
    0x1.8ace5422aa0dbp+0,
    0x1.8f1ae99157736p+0,
    0x1.93737b0cdc5e5p+0,
    0x1.97d829fde4e50p+0,
    0x1.9c49182a3f090p+0,
    0x1.a0c667b5de565p+0,
    0x1.a5503b23e255dp+0,
    0x1.a9e6b5579fdbfp+0,
    0x1.ae89f995ad3adp+0,
    0x1.b33a2b84f15fbp+0,
    0x1.b7f76f2fb5e47p+0,
    0x1.bcc1e904bc1d2p+0,
    0x1.c199bdd85529cp+0,
    0x1.c67f12e57d14bp+0,
    0x1.cb720dcef9069p+0,
    0x1.d072d4a07897cp+0,
    0x1.d5818dcfba487p+0,
    0x1.da9e603db3285p+0,
    0x1.dfc97337b9b5fp+0,
    0x1.e502ee78b3ff6p+0,
    0x1.ea4afa2a490dap+0,
    0x1.efa1bee615a27p+0,
    0x1.f50765b6e4540p+0,
    0x1.fa7c1819e90d8p+0
};

// ln c_i for the centres c_i = 1 + (i + 1/2) / 128 of [1, 2), halved from
// i = 53 on (c_i > sqrt 2), so that ln x never comes from a large e ln 2
// cancelled by a table value; correctly rounded.
constexpr std::array<double, 128> lnCentre = {
    0x1.ff00aa2b10bc0p-9,
    0x1.7dc475f810a77p-7,
    0x1.3cea44346a575p-6,
    0x1.b9fc027af9198p-6,
    0x1.1b0d98923d980p-5,
    0x1.58a5bafc8e4d5p-5,
    0x1.95c830ec8e3ebp-5,
    0x1.d276b8adb0b52p-5,
    0x1.075983598e471p-4,
    0x1.253f62f0a1417p-4,
    0x1.42edcbea646f0p-4,
    0x1.60658a93750c4p-4,
    0x1.7da766d7b12cdp-4,
    0x1.9ab42462033adp-4,
    0x1.b78c82bb0eda1p-4,
    0x1.d4313d66cb35dp-4,
    0x1.f0a30c01162a6p-4,
    0x1.0671512ca596ep-3,
    0x1.14785846742acp-3,
    0x1.2266f190a5acbp-3,
    0x1.303d718e47fd3p-3,
    0x1.3dfc2b0ecc62ap-3,
    0x1.4ba36f39a55e5p-3,
    0x1.59338d9982086p-3,
    0x1.66acd4272ad51p-3,
    0x1.740f8f54037a5p-3,
    0x1.815c0a14357ebp-3,
    0x1.8e928de886d41p-3,
    0x1.9bb362e7dfb83p-3,
    0x1.a8becfc882f19p-3,
    0x1.b5b519e8fb5a4p-3,
    0x1.c2968558c18c1p-3,
    0x1.cf6354e09c5dcp-3,
    0x1.dc1bca0abec7dp-3,
    0x1.e8c0252aa5a60p-3,
    0x1.f550a564b7b37p-3,
    0x1.00e6c45ad501dp-2,
    0x1.071b85fcd590dp-2,
    0x1.0d46b579ab74bp-2,
    0x1.136870293a8b0p-2,
    0x1.1980d2dd4236fp-2,
    0x1.1f8ff9e48a2f3p-2,
    0x1.2596010df763ap-2,
    0x1.2b9303ab89d25p-2,
    0x1.31871c9544185p-2,
    0x1.3772662bfd85bp-2,
    0x1.3d54fa5c1f710p-2,
    0x1.432ef2a04e814p-2,
    0x1.49006804009d1p-2,
    0x1.4ec973260026ap-2,
    0x1.548a2c3add263p-2,
    0x1.5a42ab0f4cfe2p-2,
    0x1.5ff3070a793d4p-2,
    -0x1.602d08af091ecp-2,
    -0x1.5a8cadbbedfa1p-2,
    -0x1.54f431b7be1a9p-2,
    -0x1.4f637ebba9810p-2,
    -0x1.49da7f3bcc41fp-2,
    -0x1.44591e0539f49p-2,
    -0x1.3edf463c1683ep-2,
    -0x1.396ce359bbf54p-2,
    -0x1.3401e12aecba1p-2,
    -0x1.2e9e2bce12286p-2,
    -0x1.2941afb186b7cp-2,
    -0x1.23ec5991eba49p-2,
    -0x1.1e9e1678899f4p-2,
    -0x1.1956d3b9bc2fap-2,
    -0x1.14167ef367783p-2,
    -0x1.0edd060b78081p-2,
    -0x1.09aa572e6c6d4p-2,
    -0x1.047e60cde83b8p-2,
    -0x1.feb2233ea07cdp-3,
    -0x1.f474b134df229p-3,
    -0x1.ea4449f04aaf5p-3,
    -0x1.e020cc6235ab5p-3,
    -0x1.d60a17f903515p-3,
    -0x1.cc000c9db3c52p-3,
    -0x1.c2028ab17f9b4p-3,
    -0x1.b811730b823d2p-3,
    -0x1.ae2ca6f672bd4p-3,
    -0x1.a454082e6ab05p-3,
    -0x1.9a8778debaa38p-3,
    -0x1.90c6db9fcbcd9p-3,
    -0x1.871213750e994p-3,
    -0x1.7d6903caf5ad0p-3,
    -0x1.73cb9074fd14dp-3,
    -0x1.6a399dabbd383p-3,
    -0x1.60b3100b09476p-3,
    -0x1.5737cc9018cddp-3,
    -0x1.4dc7b897bc1c8p-3,
    -0x1.4462b9dc9b3dcp-3,
    -0x1.3b08b6757f2a9p-3,
    -0x1.31b994d3a4f85p-3,
    -0x1.28753bc11aba5p-3,
    -0x1.1f3b925f25d41p-3,
    -0x1.160c8024b27b1p-3,
    -0x1.0ce7ecdccc28dp-3,
    -0x1.03cdc0a51ec0dp-3,
    -0x1.f57bc7d9005dbp-4,
    -0x1.e3707ee30487bp-4,
    -0x1.d179788219364p-4,
    -0x1.bf968769fca11p-4,
    -0x1.adc77ee5aea8cp-4,
    -0x1.9c0c32d4d2548p-4,
    -0x1.8a6477a91dc29p-4,
    -0x1.78d02263d82d3p-4,
    -0x1.674f089365a7ap-4,
    -0x1.55e10050e0384p-4,
    -0x1.4485e03dbdfadp-4,
    -0x1.333d7f8183f4bp-4,
    -0x1.2207b5c78549ep-4,
    -0x1.10e45b3cae831p-4,
    -0x1.ffa6911ab9301p-5,
    -0x1.dda8adc67ee4ep-5,
    -0x1.bbcebfc68f420p-5,
    -0x1.9a187b573de7cp-5,
    -0x1.788595a3577bap-5,
    -0x1.5715c4c03ceefp-5,
    -0x1.35c8bfaa1306bp-5,
    -0x1.149e3e4005a8dp-5,
    -0x1.e72bf2813ce51p-6,
    -0x1.a55f548c5c43fp-6,
    -0x1.63d6178690bd6p-6,
    -0x1.228fb1fea2e28p-6,
    -0x1.c317384c75f06p-7,
    -0x1.41929f96832f0p-7,
    -0x1.8121214586b54p-8,
    -0x1.0040155d5889ep-9
};
constexpr int firstHalvedCentre = 53;

constexpr std::array<double, 128> inverseCentres = [] {
    std::array<double, 128> inverse{};
    for (int i = 0; i < 128; ++i)
        inverse[static_cast<std::size_t>(i)] = 1.0 / (1.0 + (i + 0.5) / 128.0);
    return inverse;
}();

// ln 2 and ln 2 / 64 split so that products with an exponent are exact.
constexpr double ln2High = 0x1.62e42fefa3800p-1; // 42 bits: e ln2High exact for |e| < 2^11
constexpr double ln2Low = 0x1.ef35793c76730p-45;
constexpr double ln2By64High = 0x1.62e42fefa0000p-7; // 36 bits: k ln2By64High exact for |k| < 2^17
constexpr double ln2By64Low = 0x1.cf79abc9e3b3ap-46;
constexpr double sixtyfourByLn2 = 0x1.71547652b82fep+6;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer.
constexpr double roundingShift = 0x1.8p52;

std::uint64_t bitsOf(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double fromBits(std::uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// 2^m for -1022 <= m <= 1023.
double twoTo(int m) { return fromBits(static_cast<std::uint64_t>(m + 1023) << 52); }

} // namespace

double fastExp(double x)
{
    if (!(x <= 709.782712893384))
        return x != x ? x : std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0.0;
    const double k = (x * sixtyfourByLn2 + roundingShift) - roundingShift;
    const double r = (x - k * ln2By64High) - k * ln2By64Low;
    const double p = r + r * r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0))));
    const int ki = static_cast<int>(k);
    const int j = ki & 63;
    const int m = (ki - j) / 64;
    const double t = exp2Sixtyfourths[static_cast<std::size_t>(j)];
    const double mantissa = t + t * p;
    if (m >= -1021)
        return m <= 1023 ? mantissa * twoTo(m) : mantissa * 2.0 * twoTo(m - 1);
    // Subnormal results: in two steps, the second one rounding once.
    return mantissa * twoTo(m + 1000) * twoTo(-1000);
}

namespace {

// 1/n! for n = 2 .. 17, rounded once (by the compiler).
constexpr std::array<double, 16> inverseFactorials = [] {
    std::array<double, 16> c{};
    double factorial = 1.0; // exact: 17! < 2^53
    for (int n = 2; n <= 17; ++n) {
        factorial *= n;
        c[static_cast<std::size_t>(n - 2)] = 1.0 / factorial;
    }
    return c;
}();

// e^x - 1 for |x| <= 1/2: x + x^2 (1/2! + x (1/3! + ... + x / 17!)); the first
// left-out term is below 2^-63 of the sum.
double expm1Series(double x)
{
    double sum = inverseFactorials[15];
    for (std::size_t n = 15; n-- > 0;)
        sum = sum * x + inverseFactorials[n];
    return x + x * (x * sum);
}

} // namespace

double fastExpm1(double x)
{
    // Up to |x| = 1 without the cancellation of e^x minus 1: the series, and
    // beyond 1/2 through e^x - 1 = e (e + 2) with e = e^{x/2} - 1. Beyond 1,
    // e^x - 1 loses less than a unit of e^x.
    const double magnitude = std::fabs(x);
    if (magnitude <= 0.5)
        return expm1Series(x);
    if (magnitude <= 1.0) {
        const double half = expm1Series(0.5 * x);
        return half * (half + 2.0);
    }
    if (x < -40.0)
        return -1.0; // e^x is below half a unit in the last place of 1
    return fastExp(x) - 1.0;
}

double fastLn(double x)
{
    if (!(x > 0.0) || x == std::numeric_limits<double>::infinity()) {
        if (x == 0.0)
            return -std::numeric_limits<double>::infinity();
        return x > 0.0 ? x : std::numeric_limits<double>::quiet_NaN();
    }
    if (std::fabs(x - 1.0) < 0x1p-6) {
        // log1p(f) = f - f^2/2 + ... - f^12/12, f = x - 1 exact; the next term is below 2^-66 f.
        const double f = x - 1.0;
        double series = -1.0 / 12.0;
        for (int n = 11; n >= 2; --n)
            series = series * f + ((n % 2) ? 1.0 : -1.0) / n;
        return f + f * (f * series);
    }
    int e = 0;
    std::uint64_t b = bitsOf(x);
    if ((b >> 52) == 0) { // subnormal: scaled into the normal range, exactly
        b = bitsOf(x * 0x1p52);
        e = -52;
    }
    e += static_cast<int>(b >> 52) - 1023;
    const double m = fromBits((b & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL); // 1 <= m < 2
    const int i = static_cast<int>((b >> 45) & 127);
    if (i >= firstHalvedCentre)
        ++e;
    const double centre = 1.0 + (i + 0.5) / 128.0;
    const double r = (m - centre) * inverseCentres[static_cast<std::size_t>(i)]; // m - centre is exact
    // log1p(r) for |r| < 2^-8: the first left-out term, r^7/7, is below 2^-58.
    const double r2 = r * r;
    const double tail = r2 * (-0.5 + r * (1.0 / 3.0 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6.0)))));
    return (e * ln2High + lnCentre[static_cast<std::size_t>(i)]) + (e * ln2Low + (r + tail));
}

} // namespace velkora
