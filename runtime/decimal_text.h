#pragma once
// Decimal texts of doubles: the one-decimal half-life, fixed digits and the
// shortest text that reads back, each independent of the C library's locale.

#include <string>

namespace velkora {

// The format "%.1f" with the given separator, for a finite x: the checked
// operations never let an infinity or a NaN reach it (asserted in debug builds). The digits come from the exact
// value rounded to 17 significant digits (ties to even), then to one decimal
// (ties away from zero); a first dropped 4 followed by at least three further
// digits, all 9 but the last, which is 8 or 9, counts as a 5.
std::string formatOneDecimal(double x, char separator);

// The same with the separator of the user's regional settings.
std::string formatOneDecimal(double x);

// x with `decimals` digits after a dot, correctly rounded (the C library's
// exact %f), whatever radix character the locale has.
std::string fixedText(double x, int decimals);

// The same with this separator in place of the dot.
std::string fixedText(double x, int decimals, char separator);

// The shortest text that reads back to the same double ("0.1", "2700", "3.14e-07"):
// the text of std::to_chars without a format, fixed by the standard: the
// fewest significant digits, the closest to x among them, in the shorter of
// the fixed and the scientific form (fixed on a tie).
std::string shortestText(double x);

// The same with this separator in place of the dot.
std::string shortestText(double x, char separator);

// The same text from the C library's exact %e conversion and strtod alone,
// for standard libraries without std::to_chars for double (WebAssembly's);
// slower, and checked against std::to_chars where that exists.
std::string shortestTextByDecimalConversion(double x);

} // namespace velkora
