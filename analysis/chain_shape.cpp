/*
 * Turns the chain's activity after loading into counts per interval, scaled so that the largest
 * rate is 1 per minute. The constructor finds the peak once, and the scaled counts and rates
 * divide by its stored activity; the half-life needs no peak, because the scale cancels in it.
 * IntervalBasis integrates the exponentials of a fixed set of intervals once and then gets the
 * shape of each loading time by weighting them with that shape's coefficients.
 */
#include "analysis/chain_shape.h"

#include "runtime/correctly_rounded_ln.h"

#include <cmath>

namespace velkora {

ChainShape::ChainShape(double loadSeconds)
    : loadSeconds_(loadSeconds), chain_(loadSeconds, 1.0 / loadSeconds)
{
    // The activity after loading rises at most once and then falls for good:
    // bisection on the sign of its slope.
    if (slope(0.0) > 0.0) {
        // Doubling high until the slope is no longer positive brackets the peak: a peak at 1000 s
        // moves the bracket from 0..600 to 600..1200. If the slope at 0 is not positive, the peak
        // stays at 0.
        double low = 0.0;
        double high = 600.0;
        while (slope(high) > 0.0) {
            low = high;
            high *= 2.0;
        }
        for (int i = 0; i < 60 && high - low > 1e-7; ++i) {
            const double middle = 0.5 * (low + high);
            (slope(middle) > 0.0 ? low : high) = middle;
        }
        peakSeconds_ = 0.5 * (low + high);
    }
    // The scaled results divide by this value, so it is taken only once peakSeconds_ is final.
    peakActivity_ = activity(peakSeconds_);
}

double ChainShape::activity(double tau) const { return chain_.activityAfterLoading(tau); }

double ChainShape::slope(double tau) const { return chain_.activitySlopeAfterLoading(tau); }

double ChainShape::betaDecaysBetweenSeconds(double t0, double t1) const
{
    return chain_.betaDecaysAfterLoading(t0, t1);
}

double ChainShape::countsBetween(double startMinutes, double endMinutes) const
{
    return betaDecaysBetweenSeconds(startMinutes * 60.0, endMinutes * 60.0) / (peakActivity_ * 60.0);
}

double ChainShape::relativeRateAt(double minutes) const { return activity(minutes * 60.0) / peakActivity_; }

double ChainShape::apparentHalfLifeMinutesAt(double minutes) const
{
    const double tau = minutes * 60.0;
    return correctlyRoundedLn(2.0) * activity(tau) / -slope(tau) / 60.0;
}

IntervalBasis::IntervalBasis(const CountSeries& intervals)
{
    terms_.reserve(intervals.size());
    for (const CountInterval& interval : intervals)
        terms_.push_back(
            ExactChain::exponentialIntegralsAfterLoading(interval.startMinutes * 60.0, interval.endMinutes * 60.0));
}

void IntervalBasis::shapesFor(const ChainShape& shape, std::vector<double>& shapes) const
{
    // c_k / (peak * 60), so that the peak rate is 1 per minute.
    shapes.resize(terms_.size());
    const double scale = 1.0 / (shape.peakActivityPerSecond() * 60.0);
    std::array<double, 3> c{};
    for (std::size_t k = 0; k < 3; ++k)
        c[k] = shape.activityCoefficients()[k] * scale;
    for (std::size_t i = 0; i < terms_.size(); ++i)
        shapes[i] = c[0] * terms_[i][0] + c[1] * terms_[i][1] + c[2] * terms_[i][2];
}

} // namespace velkora
