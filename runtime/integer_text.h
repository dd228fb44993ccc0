#pragma once
// Whole numbers and their texts: the rounding of a double to an integer, and
// the integer texts that the fields take and show.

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

} // namespace velkora
