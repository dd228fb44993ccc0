#pragma once
// What the fits of the chain report: estimates with their 68 % profile
// intervals, half-lives, and the refusal of data that no fit can be made from.

#include <limits>
#include <stdexcept>

namespace velkora {

// Data that no fit can be made from: the message says why.
class FitInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double unbounded = std::numeric_limits<double>::infinity();

// The level of every interval the fits report, set here alone: a profile
// interval holds the values whose deviance, 2 (NLL - NLL_min), rises by at
// most this much; 1 gives 68 %.
inline constexpr double intervalDevianceRise = 1.0;

// How far a profile's NLL lies beyond the interval's level: at most 0 inside,
// -intervalDevianceRise at the optimum.
constexpr double beyondIntervalLevel(double nll, double minimum)
{
    return 2.0 * (nll - minimum) - intervalDevianceRise;
}

constexpr bool insideInterval(double nll, double minimum) { return 2.0 * (nll - minimum) <= intervalDevianceRise; }

struct Estimate {
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
    bool lowAtBound = false;
    bool highAtBound = false;
};

struct HalfLifeEstimate {
    // Minutes; high is `unbounded` where the interval reaches a rate of 0.
    Estimate minutes;
    bool meaningful = false; // a positive half-life below 10000 min at the value
};

} // namespace velkora
