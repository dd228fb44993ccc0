#include "fit/linear_poisson_fit.h"

#include "fit/line_search.h"
#include "fit/profile_interval.h"
#include "runtime/fast_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
using Mask = std::array<bool, maxLinearColumns>;
using Matrix = std::array<Amplitudes, maxLinearColumns>;

struct Derivatives {
    double value = 0.0; // f - tilt.x
    Amplitudes gradient{};
    Matrix hessian{};
};

// n ln mu, 0 where n is 0 (whatever mu).
double countTimesLn(double n, double mu) { return n == 0.0 ? 0.0 : n * fastLn(mu); }

double backgroundTime(const LinearPoissonModel& m) { return m.background ? m.background->minutes : 0.0; }

// With the number of columns fixed, so that the loops over them unroll.
template <std::size_t K>
Derivatives derivativesOf(const LinearPoissonModel& m, const Amplitudes& x, const Amplitudes& tilt, bool withValue)
{
    const auto& n = *m.counts;
    std::array<const double*, K> column{};
    for (std::size_t j = 0; j < K; ++j)
        column[j] = m.columns[j].data();
    Derivatives r;
    for (std::size_t i = 0; i < n.size(); ++i) {
        std::array<double, K> xi{};
        double mu = m.offset ? (*m.offset)[i] : 0.0;
        for (std::size_t j = 0; j < K; ++j) {
            xi[j] = column[j][i];
            mu += x[j] * xi[j];
        }
        if (mu <= 0.0) {
            if (n[i] > 0.0) {
                r.value = infinity;
                return r;
            }
            continue;
        }
        if (withValue)
            r.value += mu - countTimesLn(n[i], mu);
        const double w = 1.0 - n[i] / mu;
        const double h = n[i] / (mu * mu);
        for (std::size_t j = 0; j < K; ++j) {
            r.gradient[j] += xi[j] * w;
            const double hj = h * xi[j];
            for (std::size_t l = 0; l <= j; ++l)
                r.hessian[j][l] += hj * xi[l];
        }
    }
    if (m.background && m.backgroundColumn >= 0) {
        const auto b = static_cast<std::size_t>(m.backgroundColumn);
        const double mu = x[b] * m.background->minutes;
        const double nb = m.background->counts;
        if (mu <= 0.0 && nb > 0.0) {
            r.value = infinity;
            return r;
        }
        if (withValue)
            r.value += mu - countTimesLn(nb, mu);
        r.gradient[b] += m.background->minutes - (nb > 0.0 ? nb / x[b] : 0.0);
        r.hessian[b][b] += nb > 0.0 ? nb / (x[b] * x[b]) : 0.0;
    }
    for (std::size_t j = 0; j < K; ++j) {
        r.gradient[j] -= tilt[j];
        if (withValue)
            r.value -= tilt[j] * x[j];
        for (std::size_t l = 0; l < j; ++l)
            r.hessian[l][j] = r.hessian[j][l];
    }
    return r;
}

Derivatives derivativesAt(const LinearPoissonModel& m, const Amplitudes& x, const Amplitudes& tilt, bool withValue)
{
    switch (m.size()) {
    case 1: return derivativesOf<1>(m, x, tilt, withValue);
    case 2: return derivativesOf<2>(m, x, tilt, withValue);
    case 3: return derivativesOf<3>(m, x, tilt, withValue);
    default: return derivativesOf<maxLinearColumns>(m, x, tilt, withValue);
    }
}

// Solves H_FF p = -g_F on the free amplitudes by Cholesky; false where H_FF is not positive definite.
bool newtonStep(const Derivatives& d, const Mask& free, std::size_t k, Amplitudes& step)
{
    std::array<std::size_t, maxLinearColumns> index{};
    std::size_t size = 0;
    for (std::size_t j = 0; j < k; ++j)
        if (free[j])
            index[size++] = j;
    Matrix l{};
    for (std::size_t a = 0; a < size; ++a)
        for (std::size_t b = 0; b <= a; ++b) {
            double sum = d.hessian[index[a]][index[b]];
            for (std::size_t c = 0; c < b; ++c)
                sum -= l[a][c] * l[b][c];
            if (a == b) {
                if (!(sum > 0.0))
                    return false;
                l[a][a] = std::sqrt(sum);
            } else {
                l[a][b] = sum / l[b][b];
            }
        }
    Amplitudes y{};
    for (std::size_t a = 0; a < size; ++a) {
        double sum = -d.gradient[index[a]];
        for (std::size_t c = 0; c < a; ++c)
            sum -= l[a][c] * y[c];
        y[a] = sum / l[a][a];
    }
    step = {};
    for (std::size_t a = size; a-- > 0;) {
        double sum = y[a];
        for (std::size_t c = a + 1; c < size; ++c)
            sum -= l[c][a] * step[index[c]];
        step[index[a]] = sum / l[a][a];
    }
    return true;
}

double dot(const Amplitudes& a, const Amplitudes& b)
{
    double sum = 0.0;
    for (std::size_t j = 0; j < maxLinearColumns; ++j)
        sum += a[j] * b[j];
    return sum;
}

// What f rises by per unit of amplitude j far out: the column's sum, and
// the measured background's time for the background's column.
double columnTotal(const LinearPoissonModel& m, std::size_t j)
{
    double total = 0.0;
    for (double c : m.columns[j])
        total += c;
    if (static_cast<int>(j) == m.backgroundColumn)
        total += backgroundTime(m);
    return total;
}

// The largest tilt t v (t of the sign of `direction`) for which f - t v.x
// still has a minimum: f grows like sum_j x_j (column sum_j) far out, so
// t v_j must stay below each column's sum.
double tiltLimit(const LinearPoissonModel& m, const Amplitudes& v, double direction)
{
    double limit = infinity;
    for (std::size_t j = 0; j < m.size(); ++j) {
        const double vj = direction * v[j];
        if (vj <= 0.0)
            continue;
        limit = std::min(limit, columnTotal(m, j) / vj);
    }
    return limit;
}

} // namespace

std::vector<double> linearPoissonExpected(const LinearPoissonModel& model, const Amplitudes& x)
{
    std::vector<double> mu = model.offset ? *model.offset : std::vector<double>(model.counts->size(), 0.0);
    for (std::size_t i = 0; i < mu.size(); ++i)
        for (std::size_t j = 0; j < model.size(); ++j)
            mu[i] += x[j] * model.columns[j][i];
    return mu;
}

LinearPoissonSolution minimiseLinearPoisson(const LinearPoissonModel& model, const Amplitudes* start,
                                            const Amplitudes& tilt, const Mask& held)
{
    const std::size_t k = model.size();
    const auto& n = *model.counts;
    double total = 0.0;
    for (double c : n)
        total += c;
    if (model.background)
        total += model.background->counts;
    Amplitudes x{};
    for (std::size_t j = 0; j < k; ++j) {
        if (held[j])
            continue;
        // An even share of the counts, where no start is given or it lies on a bound.
        const double share = std::max(total, 1.0) / (static_cast<double>(k) * std::max(columnTotal(model, j), 1e-300));
        x[j] = start && (*start)[j] > 0.0 ? (*start)[j] : share;
    }
    Derivatives current = derivativesAt(model, x, tilt, true);
    if (!std::isfinite(current.value) && start) // a start that cannot explain the counts: the even share
        return minimiseLinearPoisson(model, nullptr, tilt, held);
    for (int iteration = 0; iteration < 200; ++iteration) {
        Mask free{};
        for (std::size_t j = 0; j < k; ++j)
            free[j] = !held[j] && !(x[j] <= 0.0 && current.gradient[j] > 0.0);
        Amplitudes step{};
        // An amplitude at 0 that the step would take below 0 is held there too.
        for (std::size_t pass = 0; pass <= k; ++pass) {
            if (!newtonStep(current, free, k, step)) {
                for (std::size_t j = 0; j < k; ++j) // not positive definite: steepest descent, scaled
                    step[j] = free[j] ? -current.gradient[j] / std::max(current.hessian[j][j], 1e-300) : 0.0;
            }
            bool changed = false;
            for (std::size_t j = 0; j < k; ++j)
                if (free[j] && x[j] <= 0.0 && step[j] < 0.0) {
                    free[j] = false;
                    step[j] = 0.0;
                    changed = true;
                }
            if (!changed)
                break;
        }
        const double predicted = -dot(current.gradient, step);
        if (!(predicted > 1e-12 * (std::fabs(current.value) + 1.0)))
            break;
        // A feasible step: no further than the first bound it meets, where that
        // amplitude becomes 0 exactly (and is held from then on while the
        // gradient pushes it there); halved until the value falls.
        double reach = 1.0;
        std::size_t blocking = k;
        for (std::size_t j = 0; j < k; ++j)
            if (free[j] && step[j] < 0.0 && x[j] + step[j] < 0.0 && x[j] / -step[j] < reach) {
                reach = x[j] / -step[j];
                blocking = j;
            }
        Amplitudes next{};
        Derivatives trial;
        bool improved = false;
        double alpha = reach;
        for (int halving = 0; halving < 60 && !improved; ++halving) {
            for (std::size_t j = 0; j < k; ++j)
                next[j] = std::max(0.0, x[j] + alpha * step[j]);
            if (alpha == reach && blocking < k)
                next[blocking] = 0.0;
            trial = derivativesAt(model, next, tilt, true);
            improved = trial.value <= current.value;
            alpha *= 0.5;
        }
        if (!improved)
            break;
        const double fall = current.value - trial.value;
        const bool reachedBound = alpha * 2.0 == reach && blocking < k;
        x = next;
        current = trial;
        if (!reachedBound && fall <= 1e-13 * (std::fabs(current.value) + 1.0))
            break;
    }
    return {x, current.value + dot(tilt, x)};
}

LinearPoissonSolution minimiseUnderConstraint(const LinearPoissonModel& model, const LinearPoissonSolution& best,
                                              const Amplitudes& v)
{
    const std::size_t k = model.size();
    std::size_t positive = 0, negative = 0;
    std::size_t a = 0, b = 0;
    Mask zero{};
    for (std::size_t j = 0; j < k; ++j) {
        if (v[j] > 0.0) {
            ++positive;
            a = j;
        } else if (v[j] < 0.0) {
            ++negative;
            b = j;
        }
        zero[j] = v[j] != 0.0;
    }
    // All of one sign: v.x = 0 only where each of them is 0.
    if (positive == 0 || negative == 0)
        return minimiseLinearPoisson(model, &best.x, {}, zero);
    if (positive == 1 && negative == 1) {
        // x_b = kappa x_a: one column of both.
        const double kappa = v[a] / -v[b];
        LinearPoissonModel merged = model;
        for (std::size_t i = 0; i < merged.columns[a].size(); ++i)
            merged.columns[a][i] += kappa * model.columns[b][i];
        Mask held{};
        held[b] = true;
        Amplitudes start = best.x;
        start[b] = 0.0;
        LinearPoissonSolution s = minimiseLinearPoisson(merged, &start, {}, held);
        s.x[b] = kappa * s.x[a];
        return s;
    }
    // v.x(t v) rises with t: the tilt at which it is 0.
    Amplitudes last = best.x;
    auto solve = [&](double t) {
        Amplitudes tilt{};
        for (std::size_t j = 0; j < k; ++j)
            tilt[j] = t * v[j];
        LinearPoissonSolution s = minimiseLinearPoisson(model, &last, tilt);
        last = s.x;
        return s;
    };
    auto h = [&](double t) { return dot(v, solve(t).x); };
    const double h0 = dot(v, best.x);
    if (h0 == 0.0)
        return best;
    const double direction = h0 > 0.0 ? -1.0 : 1.0;
    const double limit = tiltLimit(model, v, direction);
    double inside = 0.0, hInside = h0;
    double outside = direction * std::min(1.0, 0.5 * limit), hOutside = h(outside);
    for (int i = 0; i < 200 && (hOutside > 0.0) == (h0 > 0.0) && hOutside != 0.0; ++i) {
        inside = outside;
        hInside = hOutside;
        outside = furtherTowardsLimit(outside, limit);
        hOutside = h(outside);
    }
    // zeroCrossing wants g <= 0 inside: the sign that h has at the start is flipped to that.
    const double sign = h0 > 0.0 ? -1.0 : 1.0;
    auto g = [&](double t) { return sign * h(t); };
    const double root =
        zeroCrossing(g, inside, sign * hInside, outside, sign * hOutside, {.width = 1e-12 * std::fabs(outside)});
    return solve(root);
}

LinearInterval linearFunctionInterval(const LinearPoissonModel& model, const LinearPoissonSolution& best,
                                      const Amplitudes& w)
{
    const std::size_t k = model.size();
    const double theta = dot(w, best.x);
    LinearInterval interval{theta, theta, false};
    // A first tilt from the curvature: 2 (f - f_min) ~ t^2 var(w.x).
    const Derivatives d = derivativesAt(model, best.x, {}, false);
    double scale = 0.0;
    for (std::size_t j = 0; j < k; ++j)
        if (w[j] > 0.0)
            scale += w[j] * w[j] * d.hessian[j][j];
    const double firstTilt = scale > 0.0 ? std::sqrt(scale) / std::max(1.0, static_cast<double>(k)) : 1.0;
    // The profile of the tilt t itself: w.x(t) rises with t, so each end of
    // w.x's interval is the tilt's end, between the tilts that leave a minimum.
    Amplitudes last = best.x;
    auto tilted = [&](double t) {
        Amplitudes tilt{};
        for (std::size_t j = 0; j < k; ++j)
            tilt[j] = t * w[j];
        const LinearPoissonSolution s = minimiseLinearPoisson(model, &last, tilt);
        last = s.x;
        return s;
    };
    auto end = [&](double direction) {
        last = best.x;
        ParameterProfile p;
        p.nll = [&](double t) { return tilted(t).nll; };
        p.minimum = best.nll;
        p.lowest = -tiltLimit(model, w, -1.0);
        p.highest = tiltLimit(model, w, 1.0);
        p.openBounds = true;
        p.stride = firstTilt;
        const double lastTheta = dot(w, tilted(profileIntervalEnd(p, direction).value).x);
        // A tilt moves w.x its own way from the value: where counts of 1e10 leave the tilted
        // minimum a rounding away on the other side, the end is the value itself.
        return direction > 0.0 ? std::max(lastTheta, theta) : std::min(lastTheta, theta);
    };
    interval.high = end(1.0);
    Mask zero{};
    for (std::size_t j = 0; j < k; ++j)
        zero[j] = w[j] > 0.0;
    const LinearPoissonSolution atZero = minimiseLinearPoisson(model, &best.x, {}, zero);
    if (theta <= 0.0 || insideInterval(atZero.nll, best.nll)) {
        interval.low = 0.0;
        interval.lowAtBound = true;
    } else {
        interval.low = end(-1.0);
    }
    return interval;
}

} // namespace velkora
