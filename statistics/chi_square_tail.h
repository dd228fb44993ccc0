#pragma once
// The upper tail of the chi-square distribution, Q(k/2, x/2) (the regularized
// upper incomplete gamma function), from the project's own exponentials and
// logarithms, so that a p-value is the same double in every build:
//   P(a, y) = e^{-y} y^a / Gamma(a + 1) * sum_{n>=0} y^n / ((a + 1) ... (a + n))   for y < a + 1,
//   Q(a, y) = e^{-y} y^a / Gamma(a) * 1 / (y + 1 - a - 1 (1 - a) / (y + 3 - a - ...))  else,
// the continued fraction by the modified Lentz method; ln Gamma of a whole or
// half-whole a from ln k! (portableLogFactorial). Within about 1e-13 of the
// true value, relatively, where that is above 1e-300.

namespace velkora {

// For degreesOfFreedom >= 1 and statistic >= 0 (1 at 0).
double chiSquareUpperTail(int degreesOfFreedom, double statistic);

} // namespace velkora
