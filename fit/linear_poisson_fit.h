#pragma once
// The Poisson fit of a model that is linear in up to four amplitudes, each at
// least 0: with columns X_j (the counts of each interval for an amplitude of 1)
// and an offset o_i where an amplitude is held at a value,
//   mu_i = o_i + sum_j x_j X_j[i],
//   f(x) = sum_i (mu_i - n_i ln mu_i) [+ B t_b - n_b ln(B t_b) for a measured background,
//          B the amplitude of the column of interval lengths].
// f is convex, so its minimum over x >= 0 is the one optimum: Newton's method
// with the bounds held by an active set and a backtracking line search. It is
// the project's one Newton solver for Poisson amplitudes.
//
// A tilt t turns f into f - t.x. Its minimum x(t) lies on the profile of t.x:
// no other x >= 0 with the same t.x has a smaller f. Profile intervals of
// linear functions of the amplitudes, and of ratios held by a homogeneous
// constraint v.x = 0, come from it without a search in several dimensions.

#include "fit/amplitude_fit.h"

#include <array>
#include <optional>
#include <vector>

namespace velkora {

inline constexpr std::size_t maxLinearColumns = 4;
using Amplitudes = std::array<double, maxLinearColumns>;

struct LinearPoissonModel {
    const std::vector<double>* counts = nullptr; // n_i
    std::vector<std::vector<double>> columns;    // X_j
    const std::vector<double>* offset = nullptr; // counts expected of no amplitude (one held at a value), if any
    int backgroundColumn = -1;                    // the column of lengths, if any
    std::optional<BackgroundCount> background;    // counts of that column's amplitude over its own time

    std::size_t size() const { return columns.size(); }
};

struct LinearPoissonSolution {
    Amplitudes x{};
    double nll = 0.0; // f(x), without the tilt
};

// The minimum of f - tilt.x over x >= 0, amplitudes j with held[j] kept at 0.
// `start` (made positive where free) saves iterations; without one, an even
// share of the counts is the start.
LinearPoissonSolution minimiseLinearPoisson(const LinearPoissonModel& model, const Amplitudes* start = nullptr,
                                            const Amplitudes& tilt = {},
                                            const std::array<bool, maxLinearColumns>& held = {});

// The expected counts mu_i.
std::vector<double> linearPoissonExpected(const LinearPoissonModel& model, const Amplitudes& x);

// The profile of the amplitudes under v.x = 0: the smallest f there.
LinearPoissonSolution minimiseUnderConstraint(const LinearPoissonModel& model, const LinearPoissonSolution& best,
                                              const Amplitudes& v);

// The 68 % profile interval of w.x (w >= 0): where 2 (profile - f_min) = 1.
struct LinearInterval {
    double low = 0.0;
    double high = 0.0;
    bool lowAtBound = false; // reaches w.x = 0
};
LinearInterval linearFunctionInterval(const LinearPoissonModel& model, const LinearPoissonSolution& best,
                                      const Amplitudes& w);

} // namespace velkora
