#pragma once
// The floating-point regime of the whole process and the checked operations
// that raise EZeroDivide, EInvalidOp and EOverflow where an unchecked one would
// silently yield an infinity or a NaN.
//
// Hardware traps are deliberately left masked: the toolkit's own code is not
// written for them. The few operations of the program that can fail are
// checked here instead.

namespace velkora {

// Rounding to nearest (ties to even), denormals kept, all exceptions masked.
void setFloatingPointEnvironment();

// a / b; x / 0 raises EZeroDivide, 0 / 0 EInvalidOp, a result too large EOverflow.
double checkedDivide(double a, double b);

// ln x, correctly rounded; ln 0 raises EZeroDivide, ln of a negative number or NaN EInvalidOp.
double checkedLn(double x);

} // namespace velkora
