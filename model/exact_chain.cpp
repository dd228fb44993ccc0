/*
 * Solves the decay chain in closed form, as sums of the three exponentials e^{-l tau}, instead of
 * stepping through it. Amounts build up from zero under a constant supply until loading ends and
 * then decay freely; a later time point passes through both stages. The constructor condenses the
 * state at the end of loading into three activity coefficients, and the static helpers turn such
 * coefficients into activity, slope and decay counts, with tau counted from the end of loading.
 */
#include "model/exact_chain.h"

#include "model/decay_run.h"
#include "runtime/correctly_rounded_ln.h"
#include "runtime/fast_math.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// The exponentials are the project's own, not the C library's, so that the
// fit and the practice data built on this solution give the same doubles in
// every build. 1 - e^{-x}, accurate for small x:
double growth(double x) { return -fastExpm1(-x); }

} // namespace

const std::array<double, 3>& ExactChain::decayConstants()
{
    // Built once, on the first call. The order Po, Pb, Bi is fixed: callers unpack it as l1, l2,
    // l3 or index it alongside the coefficients.
    static const std::array<double, 3> lambdas = {correctlyRoundedLn(2.0) / DecayChain::poHalfLifeSeconds,
                                                  correctlyRoundedLn(2.0) / DecayChain::pbHalfLifeSeconds,
                                                  correctlyRoundedLn(2.0) / DecayChain::biHalfLifeSeconds};
    return lambdas;
}

ExactChain::ExactChain(double loadSeconds, double supplyPerSecond)
    : loadSeconds_(loadSeconds), supply_(supplyPerSecond)
{
    // amountsAt reads loadSeconds_ and supply_, so both must be set before this call.
    activityCoefficients_ = activityCoefficientsFrom(amountsAt(loadSeconds_));
}

std::array<double, 3> ExactChain::activityCoefficientsFrom(const Amounts& a)
{
    const auto [l1, l2, l3] = decayConstants();
    // Coefficients of e^{-l1 tau}, e^{-l2 tau}, e^{-l3 tau} in N_2 and N_3.
    const double pb1 = a.po * l1 / (l2 - l1);
    const double pb2 = a.pb - pb1;
    const double bi1 = a.po * l1 * l2 / ((l2 - l1) * (l3 - l1));
    const double bi2 = a.pb * l2 / (l3 - l2) + a.po * l1 * l2 / ((l1 - l2) * (l3 - l2));
    const double bi3 = a.bi - a.pb * l2 / (l3 - l2) + a.po * l1 * l2 / ((l1 - l3) * (l2 - l3));
    return {l2 * pb1 + l3 * bi1, l2 * pb2 + l3 * bi2, l3 * bi3};
}

// Integrates the free-decay response over the loading time: each e^{-l tau} becomes growth(l s) /
// l. Members ahead of the supplied one stay at zero.
ExactChain::Amounts ExactChain::loadedAmounts(Member supplied, double loadSeconds, double supply)
{
    const auto [l1, l2, l3] = decayConstants();
    const double s = loadSeconds;
    switch (supplied) {
    case Member::po:
        return {
            supply * growth(l1 * s) / l1,
            supply * l1 * (growth(l1 * s) / (l1 * (l2 - l1)) + growth(l2 * s) / (l2 * (l1 - l2))),
            supply * l1 * l2 *
                (growth(l1 * s) / (l1 * (l2 - l1) * (l3 - l1)) + growth(l2 * s) / (l2 * (l1 - l2) * (l3 - l2)) +
                 growth(l3 * s) / (l3 * (l1 - l3) * (l2 - l3))),
        };
    case Member::pb:
        return {0.0, supply * growth(l2 * s) / l2,
                supply * l2 * (growth(l2 * s) / (l2 * (l3 - l2)) + growth(l3 * s) / (l3 * (l2 - l3)))};
    case Member::bi:
        break;
    }
    return {0.0, 0.0, supply * growth(l3 * s) / l3};
}

ExactChain::Amounts ExactChain::decayedAmounts(const Amounts& a, double tau)
{
    const auto [l1, l2, l3] = decayConstants();
    const double e1 = fastExp(-l1 * tau);
    const double e2 = fastExp(-l2 * tau);
    const double e3 = fastExp(-l3 * tau);
    return {
        a.po * e1,
        a.pb * e2 + a.po * l1 / (l2 - l1) * (e1 - e2),
        a.bi * e3 + a.pb * l2 / (l3 - l2) * (e2 - e3) +
            a.po * l1 * l2 * (e1 / ((l2 - l1) * (l3 - l1)) + e2 / ((l1 - l2) * (l3 - l2)) + e3 / ((l1 - l3) * (l2 - l3))),
    };
}

ExactChain::Amounts ExactChain::amountsAt(double t) const
{
    // Capping t at the end of loading lets one formula serve both stages.
    const Amounts loaded = loadedAmounts(Member::po, std::min(t, loadSeconds_), supply_);
    if (t <= loadSeconds_)
        return loaded;
    return decayedAmounts(loaded, t - loadSeconds_);
}

double ExactChain::betaActivityAt(double t) const
{
    const auto& l = decayConstants();
    const Amounts n = amountsAt(t);
    return l[1] * n.pb + l[2] * n.bi;
}

std::array<double, 3> ExactChain::exponentialIntegralsAfterLoading(double tau0, double tau1)
{
    const auto& l = decayConstants();
    std::array<double, 3> integrals{};
    // The factored form avoids subtracting two nearly equal exponentials when the interval is
    // short.
    for (std::size_t k = 0; k < 3; ++k)
        integrals[k] = fastExp(-l[k] * tau0) * growth(l[k] * (tau1 - tau0)) / l[k];
    return integrals;
}

// The coefficients are activities, so their integral over tau0 to tau1 is a number of decays.
double ExactChain::betaDecaysFrom(const std::array<double, 3>& c, double tau0, double tau1)
{
    const auto integrals = exponentialIntegralsAfterLoading(tau0, tau1);
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        sum += c[k] * integrals[k];
    return sum;
}

double ExactChain::activityFrom(const std::array<double, 3>& c, double tau)
{
    const auto& l = decayConstants();
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        sum += c[k] * fastExp(-l[k] * tau);
    return sum;
}

double ExactChain::activitySlopeFrom(const std::array<double, 3>& c, double tau)
{
    const auto& l = decayConstants();
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        sum -= c[k] * l[k] * fastExp(-l[k] * tau);
    return sum;
}

double ExactChain::peakSecondsAfterLoading(double observationSeconds) const
{
    if (activitySlopeAfterLoading(0.0) <= 0.0)
        return 0.0;
    if (activitySlopeAfterLoading(observationSeconds) > 0.0)
        return observationSeconds;
    // The first whole second by which the activity has stopped rising, then
    // bisection on the slope.
    double low = 0.0;
    double high = 1.0;
    while (high < observationSeconds && activitySlopeAfterLoading(high) > 0.0) {
        low = high;
        high += 1.0;
    }
    // The last whole second can overshoot: 10.5 s of observation may leave high at 11. The slope
    // at observationSeconds is already known not to be positive, so the bracket still holds.
    high = std::min(high, observationSeconds);
    // The slope stays positive at low and not positive at high. A bracket of 1 s needs 20
    // halvings, as 2^-20 is about 9.5e-7.
    while (high - low > 1e-6) {
        const double middle = 0.5 * (low + high);
        (activitySlopeAfterLoading(middle) > 0.0 ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

} // namespace velkora
