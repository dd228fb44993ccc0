#pragma once
// The Poisson fit of the two linear parameters for one loading time: with
// the chain's shape s_i and the interval lengths d_i (minutes), the expected
// count of interval i is
//   mu_i = A s_i + B d_i,      A >= 0 (peak counts per minute), B >= 0 (background per minute),
// and the negative log-likelihood, without the terms that hold no parameter,
//   f(A, B) = sum_i (mu_i - n_i ln mu_i) [+ B t_b - n_b ln(B t_b) for a measured background].
// f is convex: the linear Poisson fit's Newton solver (linear_poisson_fit.h)
// finds its minimum from a weighted least-squares start.

#include "fit/fit_settings.h"

#include <optional>
#include <vector>

namespace velkora {

struct PoissonTerms {
    const std::vector<double>* counts = nullptr;  // n_i
    const std::vector<double>* lengths = nullptr; // d_i in minutes
    std::optional<BackgroundCount> background;
};

struct LinearFit {
    double amplitude = 0.0;  // A
    double background = 0.0; // B
    double nll = 0.0;        // f(A, B)
};

// Both parameters free (within their bounds). A start near the answer (the
// fit of a neighbouring loading time) saves iterations; without one, weighted
// least squares gives it.
LinearFit fitAmplitudeAndBackground(const PoissonTerms& terms, const std::vector<double>& shapes,
                                    const LinearFit* start = nullptr);

// One parameter held: the other fitted, within its bound.
LinearFit fitBackgroundAtAmplitude(const PoissonTerms& terms, const std::vector<double>& shapes, double amplitude,
                                   const LinearFit* start = nullptr);
LinearFit fitAmplitudeAtBackground(const PoissonTerms& terms, const std::vector<double>& shapes, double background,
                                   const LinearFit* start = nullptr);

// The deviance 2 sum (n ln(n / mu) - (n - mu)) of expected counts, the measured background included.
double intervalDeviance(double counts, double expected); // one interval's term
double poissonDeviance(const PoissonTerms& terms, const std::vector<double>& expected, double background);

} // namespace velkora
