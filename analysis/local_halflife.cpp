/*
 * Estimates the local decay rate of the counts around one point in time by fitting a single
 * exponential over a known background. localDecayAround gathers the intervals near the point,
 * scans rates on a grid, refines the best by golden section and then walks outwards to the bounds
 * of the likelihood interval. For each rate tried, profiledNll first finds the best amplitude, so
 * the searches see a function of the rate alone.
 */
#include "analysis/local_halflife.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace velkora {

namespace {

// The vectors run in parallel, one entry per interval kept. background holds expected counts, not
// a rate, and times are in minutes.
struct Window {
    std::vector<double> counts, start, width, background;
    double point = 0.0;
};

// int_{t0}^{t0 + w} e^{-k (t - point)} dt
double exponentialIntegral(double k, double t0, double w, double point)
{
    // The general form would divide 0 by 0 here. For small k, expm1 keeps the digits that 1 - exp
    // would lose. Negative k, a rise, also gives a positive result: both expm1's negation and k
    // change sign.
    if (k == 0.0)
        return w;
    return std::exp(-k * (t0 - point)) * -std::expm1(-k * w) / k;
}

// min over C >= 0 of the negative log-likelihood at rate k (Newton on the convex 1-D function).
double profiledNll(const Window& win, double k)
{
    const std::size_t n = win.counts.size();
    std::vector<double> g(n);
    double total = 0.0, gTotal = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        g[i] = exponentialIntegral(k, win.start[i], win.width[i], win.point);
        total += std::max(win.counts[i] - win.background[i], 0.0);
        gTotal += g[i];
    }
    // Leaves out the log-factorial of the counts, which does not depend on the parameters and
    // cancels in differences. An expected count of 0 is impossible where counts were seen and
    // costs nothing where none were.
    auto value = [&](double c) {
        double f = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double mu = win.background[i] + c * g[i];
            if (mu <= 0.0) {
                if (win.counts[i] > 0.0)
                    return std::numeric_limits<double>::infinity();
                continue;
            }
            f += mu - (win.counts[i] > 0.0 ? win.counts[i] * std::log(mu) : 0.0);
        }
        return f;
    };
    // Starts from the amplitude that matches the total counts above background; the small floor
    // keeps the start positive when the background takes them all.
    double c = std::max(total / gTotal, 1e-9);
    double fc = value(c);
    for (int iteration = 0; iteration < 100; ++iteration) {
        double grad = 0.0, curv = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double mu = win.background[i] + c * g[i];
            grad += g[i] * (1.0 - win.counts[i] / mu);
            curv += win.counts[i] * g[i] * g[i] / (mu * mu);
        }
        // At C = 0 with a rising likelihood the minimum lies on the boundary, and no step could
        // improve it.
        if (c <= 0.0 && grad > 0.0)
            break;
        // The curvature vanishes if no interval has counts; a plain gradient step then replaces
        // Newton's.
        double step = curv > 0.0 ? -grad / curv : -grad;
        double alpha = 1.0;
        bool improved = false;
        double next = c, fn = fc;
        for (int halving = 0; halving < 60; ++halving) {
            // The step is clamped at C = 0 and halved until the value does not rise, which keeps
            // Newton from overshooting.
            next = std::max(0.0, c + alpha * step);
            fn = value(next);
            if (fn <= fc) {
                improved = true;
                break;
            }
            alpha *= 0.5;
        }
        if (!improved)
            break;
        const double fall = fc - fn;
        const double change = std::fabs(next - c);
        c = next;
        fc = fn;
        if (fall <= 1e-13 * (std::fabs(fc) + 1.0) || change <= 1e-14 * c)
            break;
    }
    return fc;
}

// Golden-section search for the minimum on [low, high].
double goldenMinimum(const Window& win, double low, double high)
{
    // With this ratio one of the two inner points is reused after each cut, so a round costs one
    // new profile fit.
    const double ratio = 0.6180339887498949;
    double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
    double f1 = profiledNll(win, x1), f2 = profiledNll(win, x2);
    for (int i = 0; i < 80 && high - low > 1e-10; ++i) {
        if (f1 < f2) {
            high = x2;
            x2 = x1;
            f2 = f1;
            x1 = high - ratio * (high - low);
            f1 = profiledNll(win, x1);
        } else {
            low = x1;
            x1 = x2;
            f1 = f2;
            x2 = low + ratio * (high - low);
            f2 = profiledNll(win, x2);
        }
    }
    return 0.5 * (low + high);
}

} // namespace

std::optional<LocalDecay> localDecayAround(const CountSeries& data, double pointMinutes, double backgroundCpm,
                                           double windowMinutes)
{
    Window win;
    win.point = pointMinutes;
    for (const CountInterval& interval : data) {
        // An interval belongs to the window by its middle, so one that only reaches in with its
        // edge is left out.
        const double middle = 0.5 * (interval.startMinutes + interval.endMinutes);
        if (std::fabs(middle - pointMinutes) > windowMinutes)
            continue;
        win.counts.push_back(interval.counts);
        win.start.push_back(interval.startMinutes);
        win.width.push_back(interval.minutes());
        win.background.push_back(backgroundCpm * interval.minutes());
    }
    if (win.counts.size() < 3)
        return std::nullopt;

    // Rates from a half-life of 0.35 min (falling) to the same rise: a grid, then golden section.
    constexpr double limit = 2.0;
    // The rates run from -2 to 2 per minute in steps of 0.01; ln 2 / 2 = 0.35 min. A best grid
    // value of 0.02 is then refined over 0.01..0.03.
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
    const double k = goldenMinimum(win, std::max(-limit, best - gridStep), std::min(limit, best + gridStep));
    const double minimum = profiledNll(win, k);

    // The interval: where 2 (f - minimum) = 1, by bisection from the estimate outwards.
    auto crossing = [&](double direction, bool& atLimit) {
        double inside = k;
        double outside = k;
        // The stride is the distance from k, not from the last trial: k + 0.01, k + 0.02, k + 0.04
        // and so on. The search gives up at 8 per minute, four times the grid's limit, and sets
        // the flag.
        double stride = 0.01;
        for (;;) {
            outside = k + direction * stride;
            if (std::fabs(outside) >= limit * 4) {
                atLimit = true;
                return direction * limit * 4;
            }
            if (2.0 * (profiledNll(win, outside) - minimum) > 1.0)
                break;
            inside = outside;
            stride *= 2.0;
        }
        // inside always satisfies the limit and outside never does, so halving the gap closes in
        // on the bound.
        for (int i = 0; i < 60 && std::fabs(outside - inside) > 1e-9; ++i) {
            const double middle = 0.5 * (inside + outside);
            (2.0 * (profiledNll(win, middle) - minimum) > 1.0 ? outside : inside) = middle;
        }
        return 0.5 * (inside + outside);
    };
    LocalDecay decay;
    decay.rate = k;
    decay.intervals = win.counts.size();
    decay.low = crossing(-1.0, decay.lowReachedSearchLimit);
    decay.high = crossing(1.0, decay.highReachedSearchLimit);
    return decay;
}

} // namespace velkora
