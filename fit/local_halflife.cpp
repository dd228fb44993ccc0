#include "fit/local_halflife.h"

#include "fit/amplitude_fit.h"
#include "fit/line_search.h"
#include "fit/profile_interval.h"
#include "runtime/fast_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velkora {

namespace {

// The intervals around the point: their counts and lengths for the Poisson
// terms, and where each begins.
struct Window {
    std::vector<double> counts, lengths, start;
    PoissonTerms terms;
    double point = 0.0;
    double backgroundCpm = 0.0;
};

// int_{t0}^{t0 + w} e^{-k (t - point)} dt
double exponentialIntegral(double k, double t0, double w, double point)
{
    if (k == 0.0)
        return w;
    return fastExp(-k * (t0 - point)) * -fastExpm1(-k * w) / k;
}

// min over C >= 0 of the negative log-likelihood at rate k: the amplitude fit
// with the exponential as its shape and the background held.
double profiledNll(const Window& win, double k)
{
    std::vector<double> shapes(win.counts.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapes[i] = exponentialIntegral(k, win.start[i], win.lengths[i], win.point);
    return fitAmplitudeAtBackground(win.terms, shapes, win.backgroundCpm).nll;
}

} // namespace

std::optional<LocalDecay> localDecayAround(const CountSeries& data, double pointMinutes, double backgroundCpm,
                                           double windowMinutes)
{
    Window win;
    win.point = pointMinutes;
    win.backgroundCpm = backgroundCpm;
    for (const CountInterval& interval : data) {
        const double middle = 0.5 * (interval.startMinutes + interval.endMinutes);
        if (std::fabs(middle - pointMinutes) > windowMinutes)
            continue;
        win.counts.push_back(interval.counts);
        win.start.push_back(interval.startMinutes);
        win.lengths.push_back(interval.minutes());
    }
    if (win.counts.size() < 3)
        return std::nullopt;
    win.terms.counts = &win.counts;
    win.terms.lengths = &win.lengths;

    // Rates from a half-life of 0.35 min (falling) to the same rise: a grid, then golden section.
    constexpr double limit = 2.0;
    constexpr int steps = 400;
    double best = 0.0, bestValue = std::numeric_limits<double>::infinity();
    for (int j = 0; j <= steps; ++j) {
        const double k = -limit + 2.0 * limit * j / steps;
        const double f = profiledNll(win, k);
        if (f < bestValue) {
            bestValue = f;
            best = k;
        }
    }
    const double gridStep = 2.0 * limit / steps;
    const auto nll = [&win](double rate) { return profiledNll(win, rate); };
    const double k = goldenSectionMinimum(nll, std::max(-limit, best - gridStep), std::min(limit, best + gridStep), 1e-10);
    const double minimum = profiledNll(win, k);

    // The interval, searched out to four times the grid's rates.
    ParameterProfile p;
    p.nll = nll;
    p.best = k;
    p.minimum = minimum;
    p.lowest = -4.0 * limit;
    p.highest = 4.0 * limit;
    p.stride = 0.01;
    LocalDecay decay;
    decay.rate = k;
    decay.intervals = win.counts.size();
    const IntervalEnd low = profileIntervalEnd(p, -1.0), high = profileIntervalEnd(p, 1.0);
    decay.low = low.value;
    decay.high = high.value;
    decay.lowReachedSearchLimit = low.atBound;
    decay.highReachedSearchLimit = high.atBound;
    return decay;
}

} // namespace velkora
