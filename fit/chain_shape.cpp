/*
 * Reduces a loading time and a mix of supplied members to three coefficients, one per decay
 * constant, from which activity, counts and half-life follow in closed form. The ChainShape
 * constructor sums the amounts left at the end of loading, converts them to coefficients and then
 * locates the peak, which countsBetween and relativeRateAt divide by. IntervalBasis yields the
 * same scaled counts for many shapes over fixed intervals, keeping the interval integrals and
 * letting only the coefficients vary. Minutes at the interfaces become seconds before they meet
 * the coefficients.
 */
#include "fit/chain_shape.h"

#include "runtime/correctly_rounded_ln.h"
#include "runtime/fast_math.h"

#include <cmath>

namespace velkora {

namespace {

// The amounts at the end of loading for these supply rates, per second of a
// total supply of 1 spread over the loading (of 1 per second where saturated).
ExactChain::Amounts loadedAmounts(double loadSeconds, const SupplyRatio& supply)
{
    using Member = ExactChain::Member;
    const double total = supply.po + supply.pb + supply.bi;
    // An infinite loading would make a spread total vanish, so saturation takes a rate per second
    // instead. With rates 1, 1 and 2 over 600 s the total is 4, perSecond is 1/2400 and the third
    // member is supplied at 2/2400. The rates must not all be 0.
    const double perSecond = std::isinf(loadSeconds) ? 1.0 / total : 1.0 / (loadSeconds * total);
    if (supply.poOnly())
        return ExactChain::loadedAmounts(Member::po, loadSeconds, perSecond);
    // The chain's equations are linear, so the amounts from each member's supply can be solved
    // apart and added.
    ExactChain::Amounts sum{0.0, 0.0, 0.0};
    for (const auto& [member, rate] : {std::pair{Member::po, supply.po}, std::pair{Member::pb, supply.pb},
                                        std::pair{Member::bi, supply.bi}}) {
        if (rate == 0.0)
            continue;
        const ExactChain::Amounts a = ExactChain::loadedAmounts(member, loadSeconds, rate * perSecond);
        sum = {sum.po + a.po, sum.pb + a.pb, sum.bi + a.bi};
    }
    return sum;
}

} // namespace

std::array<double, 3> memberActivityCoefficients(ExactChain::Member member)
{
    // An activity of 1 per minute is an amount of 1 / (60 lambda).
    const auto& l = ExactChain::decayConstants();
    // The other two members start at 0, so whatever they add later has grown in from the given
    // one.
    ExactChain::Amounts amounts{0.0, 0.0, 0.0};
    switch (member) {
    case ExactChain::Member::po:
        amounts.po = 1.0 / (60.0 * l[0]);
        break;
    case ExactChain::Member::pb:
        amounts.pb = 1.0 / (60.0 * l[1]);
        break;
    case ExactChain::Member::bi:
        amounts.bi = 1.0 / (60.0 * l[2]);
        break;
    }
    return ExactChain::activityCoefficientsFrom(amounts);
}

ChainShape::ChainShape(double loadSeconds, const SupplyRatio& supply)
    : loadSeconds_(loadSeconds), coefficients_(ExactChain::activityCoefficientsFrom(loadedAmounts(loadSeconds, supply)))
{
    // The activity after loading rises at most once and then falls for good:
    // bisection on the sign of its slope.
    if (slope(0.0) > 0.0) {
        double low = 0.0;
        double high = 600.0;
        // Doubles until the slope is no longer positive, so low stays on the rise and high past
        // the peak. A peak at 1500 s is bracketed by 1200 and 2400.
        while (slope(high) > 0.0) {
            low = high;
            high *= 2.0;
        }
        // A bracket 600 s wide needs 33 halvings to get below 1e-7 s; the cap of 60 ends the loop
        // even if rounding keeps a late bracket wider.
        for (int i = 0; i < 60 && high - low > 1e-7; ++i) {
            const double middle = 0.5 * (low + high);
            (slope(middle) > 0.0 ? low : high) = middle;
        }
        peakSeconds_ = 0.5 * (low + high);
    }
    // Where the activity falls from the start, peakSeconds_ is still 0 and this is the activity at
    // the end of loading.
    peakActivity_ = activity(peakSeconds_);
}

double ChainShape::activity(double tau) const { return ExactChain::activityFrom(coefficients_, tau); }

double ChainShape::slope(double tau) const { return ExactChain::activitySlopeFrom(coefficients_, tau); }

double ChainShape::betaDecaysBetweenSeconds(double t0, double t1) const
{
    return ExactChain::betaDecaysFrom(coefficients_, t0, t1);
}

double ChainShape::countsBetween(double startMinutes, double endMinutes) const
{
    return betaDecaysBetweenSeconds(startMinutes * 60.0, endMinutes * 60.0) / (peakActivity_ * 60.0);
}

double ChainShape::relativeRateAt(double minutes) const { return activity(minutes * 60.0) / peakActivity_; }

double ChainShape::apparentHalfLifeMinutesAt(double minutes) const
{
    const double tau = minutes * 60.0;
    // For a single exponential a / -slope is 1 / lambda, which leaves its true half-life.
    return correctlyRoundedLn(2.0) * activity(tau) / -slope(tau) / 60.0;
}

IntervalBasis::IntervalBasis(const CountSeries& intervals)
{
    terms_.reserve(intervals.size());
    for (const CountInterval& interval : intervals)
        terms_.push_back(
            ExactChain::exponentialIntegralsAfterLoading(interval.startMinutes * 60.0, interval.endMinutes * 60.0));
}

void IntervalBasis::countsFor(const std::array<double, 3>& coefficients, double delayMinutes,
                              std::vector<double>& counts) const
{
    std::array<double, 3> c = coefficients;
    // Since e^{-lambda (t + D)} = e^{-lambda D} e^{-lambda t}, a delay only rescales the
    // coefficients and the stored integrals stay valid.
    if (delayMinutes != 0.0) {
        const auto& l = ExactChain::decayConstants();
        for (std::size_t k = 0; k < 3; ++k)
            c[k] *= fastExp(-l[k] * (delayMinutes * 60.0));
    }
    counts.resize(terms_.size());
    for (std::size_t i = 0; i < terms_.size(); ++i)
        counts[i] = c[0] * terms_[i][0] + c[1] * terms_[i][1] + c[2] * terms_[i][2];
}

void IntervalBasis::shapesFor(const ChainShape& shape, std::vector<double>& shapes, double delayMinutes) const
{
    // c_k / (peak * 60), so that the peak rate is 1 per minute.
    const double scale = 1.0 / (shape.peakActivityPerSecond() * 60.0);
    std::array<double, 3> c{};
    for (std::size_t k = 0; k < 3; ++k)
        c[k] = shape.activityCoefficients()[k] * scale;
    // The scale comes from the peak after loading, whatever the delay, so delayed counts stay
    // comparable with undelayed ones.
    countsFor(c, delayMinutes, shapes);
}

} // namespace velkora
