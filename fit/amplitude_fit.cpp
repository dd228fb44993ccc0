#include "fit/amplitude_fit.h"

#include "fit/linear_poisson_fit.h"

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

// The two amplitudes as columns of the one Newton solver; a held one as its counts' offset.
LinearPoissonModel modelOf(const PoissonTerms& terms, const std::vector<double>& shapes, bool amplitudeFree,
                           bool backgroundFree)
{
    LinearPoissonModel model;
    model.counts = terms.counts;
    if (amplitudeFree)
        model.columns.push_back(shapes);
    if (backgroundFree) {
        model.backgroundColumn = static_cast<int>(model.columns.size());
        model.columns.push_back(*terms.lengths);
        model.background = terms.background;
    }
    return model;
}

} // namespace

LinearFit fitAmplitudeAndBackground(const PoissonTerms& terms, const std::vector<double>& shapes,
                                    const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    const Amplitudes from{x[0], x[1]};
    const LinearPoissonSolution s = minimiseLinearPoisson(modelOf(terms, shapes, true, true), &from);
    return {s.x[0], s.x[1], s.nll};
}

LinearFit fitBackgroundAtAmplitude(const PoissonTerms& terms, const std::vector<double>& shapes, double amplitude,
                                   const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    LinearPoissonModel model = modelOf(terms, shapes, false, true);
    std::vector<double> offset(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        offset[i] = amplitude * shapes[i];
    model.offset = &offset;
    const Amplitudes from{x[1]};
    const LinearPoissonSolution s = minimiseLinearPoisson(model, &from);
    return {amplitude, s.x[0], s.nll};
}

LinearFit fitAmplitudeAtBackground(const PoissonTerms& terms, const std::vector<double>& shapes, double background,
                                   const LinearFit* start)
{
    const auto x = startFrom(terms, shapes, start);
    LinearPoissonModel model = modelOf(terms, shapes, true, false);
    const auto& lengths = *terms.lengths;
    std::vector<double> offset(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        offset[i] = background * lengths[i];
    model.offset = &offset;
    const Amplitudes from{x[0]};
    const LinearPoissonSolution s = minimiseLinearPoisson(model, &from);
    // The measured background's own term, with the background held.
    double nll = s.nll;
    if (terms.background) {
        const double mu = background * terms.background->minutes;
        const double nb = terms.background->counts;
        nll = mu <= 0.0 && nb > 0.0 ? infinity : nll + (mu - countTimesLn(nb, mu));
    }
    return {s.x[0], background, nll};
}

namespace {

// Half an interval's deviance. It is >= 0; where n and mu agree to the last
// bits, rounding may leave a residue below 0, which would make the sum no
// deviance at all.
double halfDeviance(double n, double mu) { return n == 0.0 ? mu : std::max(0.0, n * ln(n / mu) - (n - mu)); }

} // namespace

double intervalDeviance(double n, double mu) { return 2.0 * halfDeviance(n, mu); }

double poissonDeviance(const PoissonTerms& terms, const std::vector<double>& expected, double background)
{
    const auto term = halfDeviance;
    double sum = 0.0;
    const auto& n = *terms.counts;
    for (std::size_t i = 0; i < n.size(); ++i)
        sum += term(n[i], expected[i]);
    if (terms.background)
        sum += term(terms.background->counts, background * terms.background->minutes);
    return 2.0 * sum;
}

} // namespace velkora
