#pragma once
// The likelihood ratio of a test whose two parameters lie at their bound 0
// under the null hypothesis (theta1, theta2 >= 0): asymptotically not a
// chi-square with 2 degrees of freedom but the mixture
//   P(LR >= x) = w1 Q(1, x) + w2 Q(2, x)   for x > 0,
// the weight w0 lying at LR = 0, with (Kudo, 1963)
//   w0 = 1/4 - asin(rho) / (2 pi),  w1 = 1/2,  w2 = 1/4 + asin(rho) / (2 pi),
// rho the correlation of the two estimates (the inverse Fisher information).
// Q is the chi-square tail; asin the project's own, so that the p-value is
// the same double in every build.

namespace velkora {

struct ChiBarSquareWeights {
    double none, one, two;
};

// For -1 <= correlation <= 1.
ChiBarSquareWeights chiBarSquareWeights(double correlation);

// 1 at a statistic of 0 (or below).
double chiBarSquareUpperTail(double correlation, double statistic);

} // namespace velkora
