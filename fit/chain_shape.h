#pragma once
// The beta counts that the chain gives in intervals after loading, for a
// loading time of any length (not only whole minutes; +infinity for a chain
// in equilibrium with its supply), from the exact solution with loading
// (ExactChain). After loading the activity is
//   a(tau) = sum_k c_k e^{-lambda_k tau},
// so the counts of an interval are exact integrals of exponentials:
//   int_{t0}^{t1} a = sum_k c_k / lambda_k e^{-lambda_k t0} (1 - e^{-lambda_k (t1 - t0)}).
// The shape is scaled so that the activity at its peak after loading is one
// count per minute: a sample whose peak rate is A counts per minute gives
// A * countsBetween(t0, t1) counts in the interval.
//
// A sample may be supplied with all three members (a filter takes the
// progeny as they are in the air): SupplyRatio gives their rates relative
// to each other. Counting may begin D minutes after the end of loading: the
// intervals then lie at t + D after it.

#include "measurement/count_interval.h"
#include "model/exact_chain.h"

#include <array>
#include <vector>

namespace velkora {

// The rates at which Po-218, Pb-214 and Bi-214 are supplied while loading,
// relative to each other (atoms per second).
struct SupplyRatio {
    double po = 1.0;
    double pb = 0.0;
    double bi = 0.0;

    bool poOnly() const { return pb == 0.0 && bi == 0.0; }
    bool operator==(const SupplyRatio&) const = default;
};

class ChainShape {
public:
    explicit ChainShape(double loadSeconds, const SupplyRatio& supply = {});

    double loadSeconds() const { return loadSeconds_; }

    // Where the activity after loading is largest, in minutes after loading
    // (0 where it falls from the end of loading on), and its value per second
    // for a total supply of 1 (a supply of 1 per second where saturated).
    double peakMinutes() const { return peakSeconds_ / 60.0; }
    double peakActivityPerSecond() const { return peakActivity_; }

    // The c_k of a(tau), per second for a total supply of 1.
    const std::array<double, 3>& activityCoefficients() const { return coefficients_; }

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
    std::array<double, 3> coefficients_{};
    double peakSeconds_ = 0.0;
    double peakActivity_ = 0.0;
};

// The beta activity per second (at the counter's efficiency, in counts per
// minute over 60) that follows a unit activity of one member alone: c_k for
// 1 count per minute of Po-218, Pb-214 or Bi-214 at tau = 0.
std::array<double, 3> memberActivityCoefficients(ExactChain::Member member);

// The shapes of many loading times over one set of intervals. The
// exponentials of the interval bounds do not depend on the loading time, so
// they are worked out once; a shape then costs three products per interval.
class IntervalBasis {
public:
    explicit IntervalBasis(const CountSeries& intervals);

    // countsBetween of every interval, for this loading time, into `shapes`;
    // with a delay, for the intervals delayMinutes later after loading.
    void shapesFor(const ChainShape& shape, std::vector<double>& shapes, double delayMinutes = 0.0) const;

    // The counts of every interval from the activity sum_k c_k e^{-lambda_k (tau + delay)}, c per second.
    void countsFor(const std::array<double, 3>& coefficients, double delayMinutes, std::vector<double>& counts) const;

    std::size_t size() const { return terms_.size(); }

private:
    // Per interval, ExactChain::exponentialIntegralsAfterLoading of its bounds.
    std::vector<std::array<double, 3>> terms_;
};

} // namespace velkora
