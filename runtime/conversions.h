#pragma once
// Conversions between numbers and texts, as every part of the program uses them.

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora {

// Nearest integer, ties to the even neighbour (2.5 -> 2, -2.5 -> -2).
// A NaN or a value outside the signed 64-bit range raises EInvalidOp.
std::int64_t round(double x);

// round(x) stored in a 32-bit variable: the low 32 bits of the 64-bit result.
std::int32_t roundToInt32(double x);

// Accepts, in this order: blanks and tabs, at most one sign, an optional base
// prefix ("$", "x", "X", "0x", "0X" hexadecimal, "%" binary, "&" octal) and
// one or more digits of that base up to the end. The value is formed in 64 bits
// and its low 32 bits are returned. Anything else, or a text longer than 255
// bytes, raises EConvertError("\"<text>\" is an invalid integer").
std::int32_t textToInt(std::string_view text);

// Plain decimal digits with a leading "-" for negative values.
std::string intToText(std::int32_t n);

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

// The same text from the C library's exact %e conversion and strtod alone,
// for standard libraries without std::to_chars for double (WebAssembly's);
// slower, and checked against std::to_chars where that exists.
std::string shortestTextByDecimalConversion(double x);

// The decimal separator of the user's regional settings, read from the
// LC_NUMERIC locale the first time it is asked for and kept from then on.
char decimalSeparator();

// The text with its control bytes (below 0x20, and 0x7F) written as \xNN, so
// that a message shows all of itself: "5\x007" for a 5, a NUL and a 7.
std::string visibleText(std::string_view text);

// Maps the locale's decimal point (UTF-8) to one 8-bit character: the first
// character that is not space-like is used; ASCII stands for itself, U+00B7 is
// ".", U+066B ",", U+02D9, U+066C and U+2396 an apostrophe, U+2014 "-", a
// space-like character a blank; anything else, or nothing, gives ".".
char separatorFromLocaleText(std::string_view utf8);

} // namespace velkora
