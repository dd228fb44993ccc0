#include "fit/amplitude_fit.h"

#include "runtime/fast_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velkora {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// ln from the project, not the C library: the same doubles in every build.
double ln(double x) { return fastLn(x); }

// n ln mu, 0 where n is 0 (whatever mu).
double countTimesLn(double n, double mu) { return n == 0.0 ? 0.0 : n * ln(mu); }

struct Derivatives {
    double value = 0.0;
    std::array<double, 2> gradient{};
    std::array<double, 3> hessian{}; // aa, ab, bb
};

Derivatives derivativesAt(const PoissonTerms& t, const std::vector<double>& s, double a, double b)
{
    const auto& n = *t.counts;
    const auto& d = *t.lengths;
    Derivatives r;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double mu = a * s[i] + b * d[i];
        if (mu <= 0.0) {
            if (n[i] > 0.0) {
                r.value = infinity;
                return r;
            }
            continue;
        }
        r.value += mu - countTimesLn(n[i], mu);
        const double w = 1.0 - n[i] / mu;
        r.gradient[0] += s[i] * w;
        r.gradient[1] += d[i] * w;
        const double h = n[i] / (mu * mu);
        r.hessian[0] += h * s[i] * s[i];
        r.hessian[1] += h * s[i] * d[i];
        r.hessian[2] += h * d[i] * d[i];
    }
    if (t.background) {
        const double mu = b * t.background->minutes;
        const double nb = t.background->counts;
        if (mu <= 0.0 && nb > 0.0) {
            r.value = infinity;
            return r;
        }
        r.value += mu - countTimesLn(nb, mu);
        r.gradient[1] += t.background->minutes - (nb > 0.0 ? nb / b : 0.0);
        r.hessian[2] += nb > 0.0 ? nb / (b * b) : 0.0;
    }
    return r;
}

// Newton with bounds at 0; `fixed` marks a parameter that is held at its start.
LinearFit minimise(const PoissonTerms& t, const std::vector<double>& s, double a, double b,
                   std::array<bool, 2> fixed)
{
    std::array<double, 2> x{a, b};
    Derivatives current = derivativesAt(t, s, x[0], x[1]);
    // The Newton step on the free parameters; a parameter at its bound that
    // the gradient pushes against is not free.
    auto stepFor = [&](const std::array<bool, 2>& free) {
        std::array<double, 2> step{};
        const auto& h = current.hessian;
        const auto& g = current.gradient;
        std::array<bool, 2> f = free;
        if (f[0] && f[1]) {
            const double det = h[0] * h[2] - h[1] * h[1];
            if (det > 0.0) {
                step[0] = -(h[2] * g[0] - h[1] * g[1]) / det;
                step[1] = -(h[0] * g[1] - h[1] * g[0]) / det;
                return step;
            }
            f[1] = false; // degenerate: one at a time
        }
        for (int k = 0; k < 2; ++k)
            if (f[k] && !f[1 - k]) {
                const double curvature = h[k == 0 ? 0 : 2];
                step[k] = curvature > 0.0 ? -g[k] / curvature : -g[k];
            }
        return step;
    };
    // Backtracking until the value falls (projected onto the bounds).
    auto lineSearch = [&](const std::array<double, 2>& step, std::array<double, 2>& next, Derivatives& trial) {
        double alpha = 1.0;
        for (int halving = 0; halving < 60; ++halving) {
            for (int k = 0; k < 2; ++k)
                next[k] = std::max(0.0, x[k] + alpha * step[k]);
            trial = derivativesAt(t, s, next[0], next[1]);
            if (trial.value <= current.value)
                return true;
            alpha *= 0.5;
        }
        return false;
    };
    for (int iteration = 0; iteration < 100; ++iteration) {
        std::array<bool, 2> free{};
        for (int k = 0; k < 2; ++k)
            free[k] = !fixed[k] && !(x[k] <= 0.0 && current.gradient[k] > 0.0);
        if (!free[0] && !free[1])
            break;
        // Done where the full Newton step would lower the value by next to nothing.
        const std::array<double, 2> step = stepFor(free);
        const double predicted = -(current.gradient[0] * step[0] + current.gradient[1] * step[1]);
        if (!(predicted > 1e-13 * (std::fabs(current.value) + 1.0)))
            break;
        std::array<double, 2> next{};
        Derivatives trial;
        bool improved = lineSearch(step, next, trial);
        // A joint step that the bound cuts short may rise all along (the other
        // parameter's share of it then overshoots): each parameter alone.
        for (int k = 0; k < 2 && !improved && free[0] && free[1]; ++k) {
            std::array<bool, 2> alone{};
            alone[k] = true;
            improved = lineSearch(stepFor(alone), next, trial);
        }
        if (!improved)
            break;
        const double change = std::fabs(next[0] - x[0]) / (std::fabs(x[0]) + 1e-12) +
                              std::fabs(next[1] - x[1]) / (std::fabs(x[1]) + 1e-12);
        x = next;
        current = trial;
        if (change < 1e-12)
            break;
    }
    return {x[0], x[1], current.value};
}

// A start for both: weighted least squares with weights 1 / max(n, 1), kept positive.
std::array<double, 2> leastSquaresStart(const PoissonTerms& t, const std::vector<double>& s)
{
    const auto& n = *t.counts;
    const auto& d = *t.lengths;
    double ss = 0, sd = 0, dd = 0, sn = 0, dn = 0, total = 0, shapeTotal = 0, lengthTotal = 0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double w = 1.0 / std::max(n[i], 1.0);
        ss += w * s[i] * s[i];
        sd += w * s[i] * d[i];
        dd += w * d[i] * d[i];
        sn += w * s[i] * n[i];
        dn += w * d[i] * n[i];
        total += n[i];
        shapeTotal += s[i];
        lengthTotal += d[i];
    }
    const double det = ss * dd - sd * sd;
    double a = det > 0.0 ? (dd * sn - sd * dn) / det : 0.0;
    double b = det > 0.0 ? (ss * dn - sd * sn) / det : 0.0;
    if (t.background && t.background->minutes > 0.0)
        b = t.background->counts / t.background->minutes;
    // Away from the bounds, where the value is finite.
    a = std::max(a, 0.01 * total / std::max(shapeTotal, 1e-300));
    b = std::max(b, 0.01 * total / std::max(lengthTotal, 1e-300));
    return {a, b};
}

} // namespace

namespace {

// The given start, moved off the bounds so that its value is finite, or the least-squares one.
std::array<double, 2> startFrom(const PoissonTerms& terms, const std::vector<double>& shapes, const LinearFit* start)
{
    if (start && start->amplitude > 0.0 && start->background > 0.0)
        return {start->amplitude, start->background};
    const auto fallback = leastSquaresStart(terms, shapes);
    if (!start)
        return fallback;
    return {start->amplitude > 0.0 ? start->amplitude : fallback[0],
            start->background > 0.0 ? start->background : fallback[1]};
}

} // namespace

LinearFit fitAmplitudeAndBackground(const PoissonTerms& terms, const std::vector<double>& shapes,
                                    const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    return minimise(terms, shapes, x[0], x[1], {false, false});
}

LinearFit fitBackgroundAtAmplitude(const PoissonTerms& terms, const std::vector<double>& shapes, double amplitude,
                                   const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    return minimise(terms, shapes, amplitude, x[1], {true, false});
}

LinearFit fitAmplitudeAtBackground(const PoissonTerms& terms, const std::vector<double>& shapes, double background,
                                   const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    return minimise(terms, shapes, x[0], background, {false, true});
}

double poissonDeviance(const PoissonTerms& terms, const std::vector<double>& expected, double background)
{
    // Each term is >= 0; where n and mu agree to the last bits, rounding may
    // leave a residue below 0, which would make the sum no deviance at all.
    auto term = [](double n, double mu) {
        return n == 0.0 ? mu : std::max(0.0, n * ln(n / mu) - (n - mu));
    };
    double sum = 0.0;
    const auto& n = *terms.counts;
    for (std::size_t i = 0; i < n.size(); ++i)
        sum += term(n[i], expected[i]);
    if (terms.background)
        sum += term(terms.background->counts, background * terms.background->minutes);
    return 2.0 * sum;
}

} // namespace velkora
