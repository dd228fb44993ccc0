#include "fit/members_fit.h"

#include "fit/chain_shape.h"
#include "fit/bootstrap_refits.h"
#include "fit/profile_interval.h"
#include "model/decay_run.h"
#include "model/instruction_set.h"
#include "runtime/correctly_rounded_ln.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora {

namespace {

using Member = ExactChain::Member;
constexpr std::array<Member, 3> members = {Member::po, Member::pb, Member::bi};
constexpr std::size_t backgroundColumn = 3;

// With a loading time given (and the delay given too) the amplitudes are the
// supplies during the loading; otherwise the activities at the start of counting.
bool fromSupplies(const ChainFitSettings& settings) { return settings.loadMinutes && !settings.fitDelay; }

// The model's columns and what its amplitudes mean: activity m at the start
// of counting is sum_j activityOf[m][j] x_j; the beta activity of column j at
// tau seconds after the start of counting is sum_k coefficients[j][k] e^{-lambda_k tau}
// per minute.
// Built in place: `poisson` points at its own `counts`.
struct MembersModel {
    MembersModel(const CountSeries& data, const ChainFitSettings& settings);
    MembersModel(const MembersModel&) = delete;
    MembersModel& operator=(const MembersModel&) = delete;

    std::vector<double> counts;
    LinearPoissonModel poisson;
    std::array<std::array<double, 3>, 3> activityOf{};
    std::array<std::array<double, 3>, 3> coefficients{};
};

MembersModel::MembersModel(const CountSeries& data, const ChainFitSettings& settings)
{
    MembersModel& m = *this;
    for (const CountInterval& interval : data)
        m.counts.push_back(interval.counts);
    m.poisson.counts = &m.counts;
    m.poisson.background = settings.background;
    m.poisson.backgroundColumn = static_cast<int>(backgroundColumn);
    m.poisson.columns.resize(4);
    const IntervalBasis basis(data);
    const auto& l = ExactChain::decayConstants();
    for (std::size_t j = 0; j < 3; ++j) {
        // The beta activity per second that column j's amplitude of 1 gives.
        std::array<double, 3> perSecond{};
        if (!fromSupplies(settings)) {
            perSecond = memberActivityCoefficients(members[j]);
            m.activityOf[j][j] = 1.0;
        } else {
            // A unit supply of member j during the loading, then the delay: scaled so
            // that its own member's activity at the start of counting is 1 per minute.
            const ExactChain::Amounts atEnd = ExactChain::loadedAmounts(members[j], *settings.loadMinutes * 60.0, 1.0);
            const ExactChain::Amounts atStart = ExactChain::decayedAmounts(atEnd, settings.delayMinutes * 60.0);
            const std::array<double, 3> activity = {60.0 * l[0] * atStart.po, 60.0 * l[1] * atStart.pb,
                                                    60.0 * l[2] * atStart.bi};
            const double own = activity[j];
            const auto c = ExactChain::activityCoefficientsFrom(atStart);
            for (std::size_t k = 0; k < 3; ++k) {
                perSecond[k] = c[k] / own;
                m.activityOf[k][j] = activity[k] / own;
            }
        }
        for (std::size_t k = 0; k < 3; ++k)
            m.coefficients[j][k] = 60.0 * perSecond[k];
        basis.countsFor(perSecond, 0.0, m.poisson.columns[j]);
    }
    for (const CountInterval& interval : data)
        m.poisson.columns[backgroundColumn].push_back(interval.minutes());
}

Amplitudes activityRow(const MembersModel& m, std::size_t member)
{
    Amplitudes w{};
    for (std::size_t j = 0; j < 3; ++j)
        w[j] = m.activityOf[member][j];
    return w;
}

double activityAt(const MembersModel& m, const Amplitudes& x, std::size_t member)
{
    double sum = 0.0;
    for (std::size_t j = 0; j < 3; ++j)
        sum += m.activityOf[member][j] * x[j];
    return sum;
}

Estimate estimateOf(double value, const LinearInterval& i)
{
    return {value, i.low, i.high, i.lowAtBound, false};
}

// The 68 % interval of a quantity q >= 0 whose value q0 holds where v(q).x = 0,
// v affine in q; at q = infinity the limit constraint `atInfinity` holds.
template <typename Constraint>
Estimate constrainedInterval(const LinearPoissonModel& model, const LinearPoissonSolution& best, double q0,
                             const Constraint& v, const Amplitudes& atInfinity)
{
    ParameterProfile p;
    p.nll = [&](double q) { return minimiseUnderConstraint(model, best, std::isinf(q) ? atInfinity : v(q)).nll; };
    p.best = q0;
    p.minimum = best.nll;
    p.lowest = 0.0;
    p.profileAtInfinity = true;
    p.stride = 0.05 * std::max(std::fabs(q0), 1e-3);
    return profileInterval(p);
}

// The apparent half-life at the point, ln 2 a / (-a'), in minutes; its
// interval through u = 1 / T, for which ln 2 u a + 60 a' = 0 (a' per second)
// is affine, from u = 0 (a flat activity: no upper end) upwards.
HalfLifeEstimate halfLifeOf(const MembersModel& m, const LinearPoissonSolution& best, double pointMinutes)
{
    const double tau = pointMinutes * 60.0;
    Amplitudes activity{}, slope{};
    for (std::size_t j = 0; j < 3; ++j) {
        activity[j] = ExactChain::activityFrom(m.coefficients[j], tau);
        slope[j] = ExactChain::activitySlopeFrom(m.coefficients[j], tau);
    }
    double a = 0.0, s = 0.0;
    for (std::size_t j = 0; j < 3; ++j) {
        a += best.x[j] * activity[j];
        s += best.x[j] * slope[j];
    }
    const double ln2 = correctlyRoundedLn(2.0);
    HalfLifeEstimate h;
    h.minutes.value = s < 0.0 ? ln2 * a / -s / 60.0 : 0.0;
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    if (!h.meaningful)
        return h;
    auto v = [&](double u) {
        Amplitudes c{};
        for (std::size_t j = 0; j < 3; ++j)
            c[j] = ln2 * u * activity[j] + 60.0 * slope[j];
        return c;
    };
    // u's interval: its low end is the half-life's high end.
    const double u0 = 1.0 / h.minutes.value;
    Estimate u = constrainedInterval(m.poisson, best, u0, v, v(1e300));
    h.minutes.low = std::isinf(u.high) ? 0.0 : 1.0 / u.high;
    h.minutes.lowAtBound = std::isinf(u.high);
    h.minutes.high = u.low > 0.0 ? 1.0 / u.low : unbounded;
    h.minutes.highAtBound = !(u.low > 0.0);
    return h;
}

// Pb-214 / Po-218 (member 1) or Bi-214 / Po-218 (member 2): activity_m - r activity_Po = 0.
Estimate ratioOf(const MembersModel& m, const LinearPoissonSolution& best, std::size_t member)
{
    const Amplitudes po = activityRow(m, 0), other = activityRow(m, member);
    auto v = [&](double r) {
        Amplitudes c{};
        for (std::size_t j = 0; j < 3; ++j)
            c[j] = other[j] - r * po[j];
        return c;
    };
    Amplitudes noPo{};
    for (std::size_t j = 0; j < 3; ++j)
        noPo[j] = -po[j];
    const double r0 = activityAt(m, best.x, member) / activityAt(m, best.x, 0);
    return constrainedInterval(m.poisson, best, r0, v, noPo);
}

} // namespace

MembersFit fitMembers(const CountSeries& input, const ChainFitSettings& settings)
{
    clearUpperVectorState(); // as in fitChain
    checkFitInput(input, settings, membersFreeParameters);
    MembersFit fit;
    fit.data = deadTimeCorrected(input, settings.deadTimeSeconds);
    fit.loadGiven = fromSupplies(settings);
    fit.loadMinutes = fit.loadGiven ? *settings.loadMinutes : 0.0;
    fit.delayMinutes = settings.delayMinutes;
    const MembersModel m(fit.data, settings);
    const LinearPoissonSolution best = minimiseLinearPoisson(m.poisson);

    for (std::size_t member = 0; member < 3; ++member) {
        const double a = activityAt(m, best.x, member);
        fit.activitiesCpm[member] = {a, a, a};
    }
    fit.backgroundCpm = {best.x[backgroundColumn], best.x[backgroundColumn], best.x[backgroundColumn]};
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t j = 0; j < 3; ++j)
            fit.activityCoefficients[k] += best.x[j] * m.coefficients[j][k];
    fit.expected = linearPoissonExpected(m.poisson, best.x);
    fit.nll = best.nll;
    PoissonTerms terms;
    std::vector<double> lengths = m.poisson.columns[backgroundColumn];
    terms.counts = &m.counts;
    terms.lengths = &lengths;
    terms.background = settings.background;
    fit.deviance = poissonDeviance(terms, fit.expected, best.x[backgroundColumn]);
    fit.farOutside = intervalFarOutside(fit.data, fit.expected);
    fit.degreesOfFreedom = static_cast<int>(fit.data.size()) + (settings.background ? 1 : 0) - membersFreeParameters;
    if (!settings.intervals)
        return fit;

    bool allReachZero = true;
    for (std::size_t member = 0; member < 3; ++member) {
        const LinearInterval i = linearFunctionInterval(m.poisson, best, activityRow(m, member));
        fit.activitiesCpm[member] = estimateOf(fit.activitiesCpm[member].value, i);
        allReachZero = allReachZero && i.lowAtBound;
    }
    Amplitudes unitBackground{};
    unitBackground[backgroundColumn] = 1.0;
    fit.backgroundCpm = estimateOf(fit.backgroundCpm.value,
                                   linearFunctionInterval(m.poisson, best, unitBackground));
    // The sample as a whole: all its activities at 0 at once.
    Amplitudes sample{};
    for (std::size_t j = 0; j < 3; ++j)
        sample[j] = 1.0;
    fit.sampleCompatibleWithZero = allReachZero && linearFunctionInterval(m.poisson, best, sample).lowAtBound;
    fit.poCompatibleWithZero = fit.activitiesCpm[0].lowAtBound;
    // A sample compatible with none has no ratio worth a number (all counts equal give one from 1e-4 per minute).
    if (fit.activitiesCpm[0].value > 0.0 && !fit.sampleCompatibleWithZero) {
        fit.pbToPo = ratioOf(m, best, 1);
        fit.biToPo = ratioOf(m, best, 2);
    }
    if (!fit.sampleCompatibleWithZero)
        fit.chainHalfLife = halfLifeOf(m, best, settings.pointMinutes);
    fit.dataHalfLife = dataHalfLifeAround(fit.data, settings.pointMinutes, best.x[backgroundColumn],
                                          fit.dataHalfLifeIntervals);

    // Data sets like these drawn from the fitted chain, each fitted again, where the chi-square is not fair.
    const DevianceTest test = testDeviance(
        fit.data, fit.expected, best.x[backgroundColumn], fit.deviance, fit.degreesOfFreedom, settings,
        [](const CountSeries& replica, const ChainFitSettings& refit) { return fitMembers(replica, refit).deviance; });
    fit.smallIntervals = test.smallIntervals;
    fit.chiSquareFair = test.chiSquareFair;
    fit.pValue = test.pValue;
    fit.bootstrapReplicas = test.bootstrapReplicas;
    return fit;
}

std::optional<double> daughterSupplyCorrelation(const CountSeries& data, const ChainFitSettings& settings,
                                                const std::vector<double>& expected, double backgroundCpm)
{
    if (!fromSupplies(settings) || expected.size() != data.size())
        return std::nullopt;
    const MembersModel m(data, settings);
    // The Fisher information of the four amplitudes: sum_i X_a[i] X_b[i] / mu_i.
    constexpr std::size_t n = 4;
    std::array<std::array<double, 2 * n>, n> a{};
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c)
            for (std::size_t i = 0; i < data.size(); ++i)
                if (expected[i] > 0.0)
                    a[r][c] += m.poisson.columns[r][i] * m.poisson.columns[c][i] / expected[i];
        a[r][n + r] = 1.0;
    }
    if (settings.background && backgroundCpm > 0.0)
        a[backgroundColumn][backgroundColumn] += settings.background->minutes / backgroundCpm;
    // Inverted by Gauss-Jordan elimination with partial pivoting.
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        if (!(std::fabs(a[pivot][col]) > 0.0))
            return std::nullopt;
        std::swap(a[col], a[pivot]);
        const double p = a[col][col];
        for (double& v : a[col])
            v /= p;
        for (std::size_t r = 0; r < n; ++r)
            if (r != col) {
                const double f = a[r][col];
                for (std::size_t c = 0; c < 2 * n; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    const double v11 = a[1][n + 1], v22 = a[2][n + 2], v12 = a[1][n + 2];
    const double rho = v12 / std::sqrt(v11 * v22);
    if (!(v11 > 0.0 && v22 > 0.0) || !std::isfinite(rho))
        return std::nullopt;
    return std::clamp(rho, -1.0, 1.0);
}

} // namespace velkora
