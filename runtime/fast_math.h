#pragma once
// e^x, e^x - 1 and ln x for the chain's counts and the fit's likelihood:
// table-driven, from additions, multiplications and a division alone, so
// that every build (native or WebAssembly, with any C library) gives the
// same doubles, and about as fast as a C library's. Within about one unit in
// the last place; not correctly rounded.
//
//   e^x = 2^(m + j/64) e^r,  x = (64 m + j) ln 2 / 64 + r, |r| <= ln 2 / 128,
//         2^(j/64) from a table, e^r - 1 by its Taylor polynomial of degree 5;
//   ln x = e ln 2 + ln c + log1p((m - c) / c),  x = m 2^e, c the nearest of 128
//         centres, log1p by its series to the 6th power; near 1, log1p(x - 1)
//         directly to the 12th power, so that a small ln x keeps its digits.

namespace velkora {

// e^x: 0 below about -745.1, +infinity above about 709.78; NaN for NaN.
double fastExp(double x);

// e^x - 1, accurate where x is small: -1 below about -40.
double fastExpm1(double x);

// ln x for x > 0 (subnormals included); -infinity for 0, +infinity for
// +infinity, NaN below 0 and for NaN.
double fastLn(double x);

} // namespace velkora
