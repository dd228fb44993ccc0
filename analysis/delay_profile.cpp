/*
 * Fits the chain with two nonlinear parameters, the loading time and a delay, and gives profile
 * intervals for them, for the two linear parameters and for the chain's half-life.
 * profileLoadAndDelay must run first: it scans a coarse grid, refines the best point and returns
 * both, and the interval functions measure their likelihood rise from that best point. For L and D
 * the other one is minimised afresh at each trial value, over the coarse values and then by golden
 * section. The half-life interval makes no new fits; it reads the stored grid.
 */
#include "analysis/delay_profile.h"

#include "analysis/line_search.h"
#include "model/decay_run.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace velkora {

namespace {

// A coarse grid for the search in two dimensions: every tenth loading time
// of the grid (1 min apart up to 45 min, then 10 %), and saturation; delays 2 min apart.
constexpr double coarseDelayStepMinutes = 2.0;
std::vector<double> coarseLoads()
{
    // With a grid step of 0.1 min, taking every tenth point gives loading times 1 min apart. The
    // end of the fitted range and saturation are added by hand, so both are tried whatever the
    // stride hits.
    std::vector<double> loads;
    for (int j = 0; j < lastFinitePoint(); j += 10)
        loads.push_back(gridLoad(j));
    loads.push_back(FitLoadRange::maxMinutes);
    loads.push_back(unbounded);
    return loads;
}

std::vector<double> coarseDelays()
{
    std::vector<double> delays;
    for (double d = FitDelayRange::minMinutes; d <= FitDelayRange::maxMinutes; d += coarseDelayStepMinutes)
        delays.push_back(d);
    return delays;
}

// The smallest f over sorted values, refined by golden section between the
// neighbours of the best (not towards +infinity).
template <typename F>
std::pair<double, double> smallestOver(const std::vector<double>& values, const F& f)
{
    // If no value of f is below infinity, the first value is returned together with an infinite
    // minimum.
    std::size_t best = 0;
    double bestValue = unbounded;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = f(values[i]);
        if (v < bestValue) {
            bestValue = v;
            best = i;
        }
    }
    // Golden section needs finite ends, so a best value at infinity is returned as it stands. If
    // only the upper neighbour is infinite, the search runs between the lower neighbour and the
    // best.
    if (!std::isfinite(values[best]))
        return {values[best], bestValue};
    const double low = values[best == 0 ? 0 : best - 1];
    double high = values[std::min(best + 1, values.size() - 1)];
    if (!std::isfinite(high))
        high = values[best];
    // A single value, such as a given loading time, leaves no room between the neighbours and is
    // returned unrefined.
    if (!(high > low))
        return {values[best], bestValue};
    const double x = goldenSectionMinimum(f, low, high, 1e-4 * std::max(1.0, low / fineGridEndMinutes));
    const double v = f(x);
    // The refined point counts only if it is really lower; otherwise the coarse value stays, so
    // refining never makes the minimum worse.
    return v < bestValue ? std::pair{x, v} : std::pair{values[best], bestValue};
}

// Coordinate descent from a start: golden sections in L (within 10 %, or the
// grid step below 45 min) and in D (within 1 min), narrowing each round.
template <typename Nll>
LoadAndDelay descend(LoadAndDelay at, const Nll& nll, int rounds)
{
    // The reach shrinks to 0.4 of itself each round: 10 %, 4 %, 1.6 % for L and 2, 0.8, 0.32 min
    // for D.
    double loadReach = 0.1, delayReach = coarseDelayStepMinutes;
    for (int r = 0; r < rounds; ++r) {
        if (std::isfinite(at.load)) {
            // The wider of the relative and the absolute reach applies. In the first round L = 5
            // is searched over 4..6 (1 min beats 10 %) and L = 20 over 18..22 (10 % beats 1 min).
            // An infinite L is left alone and only D moves.
            const double low = std::max(FitLoadRange::minMinutes, std::min(at.load * (1.0 - loadReach), at.load - 1.0 * loadReach * 10.0));
            const double high = std::min(FitLoadRange::maxMinutes, std::max(at.load * (1.0 + loadReach), at.load + 1.0 * loadReach * 10.0));
            at.load = goldenSectionMinimum([&](double l) { return nll(l, at.delay); }, low, high, 1e-4);
        }
        const double low = std::max(FitDelayRange::minMinutes, at.delay - delayReach);
        const double high = std::min(FitDelayRange::maxMinutes, at.delay + delayReach);
        at.delay = goldenSectionMinimum([&](double d) { return nll(at.load, d); }, low, high, 1e-5);
        loadReach *= 0.4;
        delayReach *= 0.4;
    }
    return at;
}

} // namespace

DelayProfile profileLoadAndDelay(const LikelihoodProfile& profile, const ChainFitSettings& settings)
{
    DelayProfile result;
    const std::vector<double> loads = settings.loadMinutes ? std::vector<double>{*settings.loadMinutes} : coarseLoads();
    LinearFit previous;
    bool first = true;
    result.best.fit.nll = unbounded;
    for (double d : coarseDelays())
        for (double l : loads) {
            // Each fit starts from the solution of the point before it; only the very first has no
            // start to hand on.
            previous = profile.at(l, d, first ? nullptr : &previous);
            first = false;
            result.grid.push_back({l, d, previous});
            if (previous.nll < result.best.fit.nll)
                result.best = {l, d, previous};
        }
    // This is a copy, because the refinement's fits keep pointing to it as their common start.
    const LinearFit start = result.best.fit;
    auto nll = [&](double l, double d) { return profile.at(l, d, &start).nll; };
    LoadAndDelay refined = descend(result.best, nll, settings.loadMinutes ? 3 : 4);
    if (settings.loadMinutes)
        refined.load = *settings.loadMinutes;
    // Fitted again at the final pair, since the descent moves load and delay but leaves the fit of
    // its starting point in place.
    refined.fit = profile.at(refined.load, refined.delay, &start);
    if (refined.fit.nll < result.best.fit.nll)
        result.best = refined;
    return result;
}

// The profile intervals of L and D, each with the other at its best.
Estimate loadIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p)
{
    const double minimum = p.best.fit.nll;
    const std::vector<double> delays = coarseDelays();
    // g is negative inside the interval and positive outside. With a minimum of 100, a profiled
    // value of 100.5 gives 2 * 0.5 - 1 = 0, which is the bound.
    auto g = [&](double l) {
        const auto [d, v] = smallestOver(delays, [&](double d) { return profile.at(l, d, &p.best.fit).nll; });
        (void)d;
        return 2.0 * (v - minimum) - 1.0;
    };
    Estimate e{p.best.load, p.best.load, p.best.load};
    const std::vector<double> loads = coarseLoads();
    // Upwards: the first coarse loading time outside, or none (saturation).
    const auto above = std::upper_bound(loads.begin(), loads.end(), p.best.load);
    // At the best point the rise is 0, so g is -1 there without another evaluation.
    double inside = p.best.load, gInside = -1.0;
    bool closed = false;
    for (auto it = above; it != loads.end(); ++it) {
        const double gl = g(*it);
        if (gl > 0.0) {
            // A crossing can be interpolated only between finite loading times. If saturation is
            // the first value outside, the upper bound is reported as unbounded and flagged as
            // reached.
            e.high = std::isfinite(*it) ? zeroCrossing(g, inside, gInside, *it, gl, 1e-4) : unbounded;
            closed = std::isfinite(*it);
            break;
        }
        inside = *it;
        gInside = gl;
    }
    if (!closed) {
        e.high = unbounded;
        e.highAtBound = true;
    }
    inside = p.best.load;
    gInside = -1.0;
    closed = false;
    for (auto it = std::make_reverse_iterator(std::lower_bound(loads.begin(), loads.end(), p.best.load));
         it != loads.rend(); ++it) {
        const double gl = g(*it);
        if (gl > 0.0) {
            e.low = zeroCrossing(g, inside, gInside, *it, gl, 1e-4);
            closed = true;
            break;
        }
        inside = *it;
        gInside = gl;
    }
    if (!closed) {
        e.low = FitLoadRange::minMinutes;
        e.lowAtBound = true;
    }
    return e;
}

Estimate delayInterval(const LikelihoodProfile& profile, const DelayProfile& p, const ChainFitSettings& settings)
{
    const double minimum = p.best.fit.nll;
    const std::vector<double> loads = settings.loadMinutes ? std::vector<double>{*settings.loadMinutes} : coarseLoads();
    auto g = [&](double d) {
        const auto [l, v] = smallestOver(loads, [&](double l) { return profile.at(l, d, &p.best.fit).nll; });
        (void)l;
        return 2.0 * (v - minimum) - 1.0;
    };
    Estimate e{p.best.delay, p.best.delay, p.best.delay};
    for (double direction : {-1.0, 1.0}) {
        double inside = p.best.delay, gInside = -1.0;
        // The range's own limit stands as the bound, flagged as reached, unless a crossing is
        // found before it.
        double end = direction < 0 ? FitDelayRange::minMinutes : FitDelayRange::maxMinutes;
        bool closed = false;
        // Whole minutes outwards from the best delay, to the first outside.
        for (double d = std::floor(p.best.delay) + (direction > 0 ? 1.0 : 0.0);
             direction > 0 ? d <= FitDelayRange::maxMinutes : d >= FitDelayRange::minMinutes; d += direction) {
            // A best delay on a whole minute would be the first step downwards and is skipped.
            // From 7.3 the steps down are 7, 6, ... and up 8, 9, ...
            if (d == p.best.delay)
                continue;
            const double gd = g(d);
            if (gd > 0.0) {
                end = zeroCrossing(g, inside, gInside, d, gd, 1e-4);
                closed = true;
                break;
            }
            inside = d;
            gInside = gd;
        }
        (direction < 0 ? e.low : e.high) = end;
        (direction < 0 ? e.lowAtBound : e.highAtBound) = !closed;
    }
    return e;
}

// A (which = 0) or B (which = 1) with L and D profiled, each theta starting
// from the last theta's L and D.
Estimate linearIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p, int which, bool loadGiven)
{
    const double best = which == 0 ? p.best.fit.amplitude : p.best.fit.background;
    const double minimum = p.best.fit.nll;
    // Kept across calls of g, so neighbouring thetas start from each other's L and D. The result
    // of g therefore depends slightly on the order in which thetas are tried.
    LoadAndDelay at = p.best;
    auto g = [&](double theta) {
        // Holds the latest inner fit, which serves as the start of the next one; each theta begins
        // again from the best fit.
        LinearFit last = p.best.fit;
        auto nll = [&](double l, double d) {
            const std::vector<double> s = profile.shapes(l, d);
            last = which == 0 ? fitBackgroundAtAmplitude(profile.terms(), s, theta, &last)
                              : fitAmplitudeAtBackground(profile.terms(), s, theta, &last);
            return last.nll;
        };
        // With a given loading time, nll ignores the l it is handed, and the load is put back
        // before and after the descent so that only D is free.
        LoadAndDelay from = at;
        if (loadGiven)
            from.load = p.best.load;
        at = descend(from, [&](double l, double d) { return nll(loadGiven ? p.best.load : l, d); }, 2);
        if (loadGiven)
            at.load = p.best.load;
        return 2.0 * (nll(at.load, at.delay) - minimum) - 1.0;
    };
    return outwardInterval(g, best, 0.0);
}

HalfLifeEstimate chainHalfLifeWithDelay(const DelayProfile& p, double pointMinutes)
{
    // The delay is added to the point because the chain's clock runs ahead of the data's by that
    // much.
    auto halfLife = [&](double l, double d) { return ChainShape(l * 60.0).apparentHalfLifeMinutesAt(pointMinutes + d); };
    HalfLifeEstimate h;
    h.minutes.value = halfLife(p.best.load, p.best.delay);
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    double low = h.minutes.value, high = h.minutes.value;
    bool reachesRise = false;
    // The interval spans the half-lives of the coarse grid points whose likelihood lies within the
    // limit, so its ends are as coarse as the grid. It starts from the best value and so contains
    // it even if no grid point qualifies.
    for (const LoadAndDelay& point : p.grid)
        if (2.0 * (point.fit.nll - p.best.fit.nll) <= 1.0) {
            const double t = halfLife(point.load, point.delay);
            // An accepted point where the activity rises or hardly falls has no usable half-life;
            // it opens the interval upwards to unbounded instead of entering the minimum or
            // maximum.
            if (!isMeaningfulHalfLife(t))
                reachesRise = true;
            else {
                low = std::min(low, t);
                high = std::max(high, t);
            }
        }
    h.minutes.low = low;
    h.minutes.high = reachesRise ? unbounded : high;
    h.minutes.highAtBound = reachesRise;
    return h;
}

} // namespace velkora
