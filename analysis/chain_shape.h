#pragma once
// The beta counts that the chain gives in intervals after loading, for a
// loading time of any length (not only whole minutes), from the exact
// solution with loading (ExactChain). After loading the activity is
//   a(tau) = sum_k c_k e^{-lambda_k tau},
// so the counts of an interval are exact integrals of exponentials:
//   int_{t0}^{t1} a = sum_k c_k / lambda_k e^{-lambda_k t0} (1 - e^{-lambda_k (t1 - t0)}).
// The shape is scaled so that the activity at its peak after loading is one
// count per minute: a sample whose peak rate is A counts per minute gives
// A * countsBetween(t0, t1) counts in the interval.

#include "analysis/count_interval.h"
#include "model/exact_chain.h"

#include <array>
#include <vector>

namespace velkora {

class ChainShape {
public:
    explicit ChainShape(double loadSeconds);

    double loadSeconds() const { return loadSeconds_; }

    // Where the activity after loading is largest, in minutes after loading
    // (0 where it falls from the end of loading on), and its value per second
    // for a total supply of 1.
    double peakMinutes() const { return peakSeconds_ / 60.0; }
    double peakActivityPerSecond() const { return peakActivity_; }

    // The c_k of a(tau), per second for a total supply of 1.
    const std::array<double, 3>& activityCoefficients() const { return chain_.activityCoefficientsAfterLoading(); }

    // The beta decays between two times after loading, in seconds, for a total supply of 1.
    double betaDecaysBetweenSeconds(double t0, double t1) const;

    // Counts between two times after loading, in minutes, at a peak rate of 1 per minute.
    double countsBetween(double startMinutes, double endMinutes) const;

    // The activity relative to its peak after loading, at a time after loading in minutes.
    double relativeRateAt(double minutes) const;

    // The apparent half-life of the activity at a time after loading, in
    // minutes: ln 2 a / (-da/dt); not positive where the activity still rises.
    double apparentHalfLifeMinutesAt(double minutes) const;

private:
    double activity(double tau) const;
    double slope(double tau) const;

    double loadSeconds_;
    ExactChain chain_;
    double peakSeconds_ = 0.0;
    double peakActivity_ = 0.0;
};

// The shapes of many loading times over one set of intervals. The
// exponentials of the interval bounds do not depend on the loading time, so
// they are worked out once; a shape then costs three products per interval.
class IntervalBasis {
public:
    explicit IntervalBasis(const CountSeries& intervals);

    // countsBetween of every interval, for this loading time, into `shapes`.
    void shapesFor(const ChainShape& shape, std::vector<double>& shapes) const;

    std::size_t size() const { return terms_.size(); }

private:
    // Per interval, ExactChain::exponentialIntegralsAfterLoading of its bounds.
    std::vector<std::array<double, 3>> terms_;
};

} // namespace velkora
