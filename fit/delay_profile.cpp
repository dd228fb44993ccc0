#include "fit/delay_profile.h"

#include "fit/line_search.h"
#include "model/decay_run.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace velkora {

namespace {

// A coarse grid for the search in two dimensions: every tenth loading time
// of the grid (1 min apart up to 45 min, then 10 %), and saturation; delays 2 min apart.
constexpr double coarseDelayStepMinutes = 2.0;
std::vector<double> coarseLoads()
{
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
    std::size_t best = 0;
    double bestValue = unbounded;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = f(values[i]);
        if (v < bestValue) {
            bestValue = v;
            best = i;
        }
    }
    if (!std::isfinite(values[best]))
        return {values[best], bestValue};
    const double low = values[best == 0 ? 0 : best - 1];
    double high = values[std::min(best + 1, values.size() - 1)];
    if (!std::isfinite(high))
        high = values[best];
    if (!(high > low))
        return {values[best], bestValue};
    const double x = goldenSectionMinimum(f, low, high, 1e-4 * std::max(1.0, low / fineGridEndMinutes));
    const double v = f(x);
    return v < bestValue ? std::pair{x, v} : std::pair{values[best], bestValue};
}

// Coordinate descent from a start: golden sections in L (within 10 % or 1 min,
// whichever is wider; not where L is given or saturated) and in D (within
// the coarse grid's step), narrowing each round.
template <typename Nll>
LoadAndDelay descend(LoadAndDelay at, const Nll& nll, int rounds, bool loadGiven)
{
    double loadReach = 0.1, delayReach = coarseDelayStepMinutes;
    for (int r = 0; r < rounds; ++r) {
        if (!loadGiven && std::isfinite(at.load)) {
            const double low = std::max(FitLoadRange::minMinutes,
                                        std::min(at.load * (1.0 - loadReach), at.load - loadReach * 10.0));
            const double high = std::min(FitLoadRange::maxMinutes,
                                         std::max(at.load * (1.0 + loadReach), at.load + loadReach * 10.0));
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

// Where g (not positive at `best`) crosses 0 on one side of it: the candidates
// in the order to try them, outwards, to the first where g is positive, then
// the crossing before it. None where g stays inside to the last candidate, or
// is first positive at +infinity (no end short of saturation).
std::optional<double> crossingAmong(const std::function<double(double)>& g, double best,
                                    const std::vector<double>& candidates)
{
    double inside = best, gInside = -intervalDevianceRise;
    for (double c : candidates) {
        const double gc = g(c);
        if (gc > 0.0) {
            if (!std::isfinite(c))
                return std::nullopt;
            // From saturation to the range's end, which is as saturated: no crossing to search between them.
            return std::isfinite(inside) ? std::optional<double>(zeroCrossing(g, inside, gInside, c, gc, 1e-4))
                                         : std::optional<double>(c);
        }
        inside = c;
        gInside = gc;
    }
    return std::nullopt;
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
            previous = profile.at(l, d, first ? nullptr : &previous);
            first = false;
            result.grid.push_back({l, d, previous});
            if (previous.nll < result.best.fit.nll)
                result.best = {l, d, previous};
        }
    const LinearFit start = result.best.fit;
    auto nll = [&](double l, double d) { return profile.at(l, d, &start).nll; };
    LoadAndDelay refined = result.best;
    if (settings.intervals) {
        // Along the valley where L and D trade off, steps in L and D in turn
        // crawl: the delay is searched with L at its best for each D instead.
        // The bootstrap's refits (no intervals) keep the cheaper steps: a
        // replica's deviance a little above its optimum leaves its p-value
        // on the cautious side.
        auto bestLoadAt = [&](double d) {
            return settings.loadMinutes ? std::pair{*settings.loadMinutes, nll(*settings.loadMinutes, d)}
                                        : smallestOver(loads, [&](double l) { return nll(l, d); });
        };
        const double delay = smallestOver(coarseDelays(), [&](double d) { return bestLoadAt(d).second; }).first;
        refined = {bestLoadAt(delay).first, delay, {}};
        refined = descend(refined, nll, 2, settings.loadMinutes.has_value());
    } else {
        refined = descend(refined, nll, settings.loadMinutes ? 3 : 4, settings.loadMinutes.has_value());
    }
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
    auto g = [&](double l) {
        return beyondIntervalLevel(
            smallestOver(delays, [&](double d) { return profile.at(l, d, &p.best.fit).nll; }).second, minimum);
    };
    Estimate e{p.best.load, p.best.load, p.best.load};
    const std::vector<double> loads = coarseLoads();
    // Upwards to saturation, downwards to the range's start.
    const std::vector<double> above(std::upper_bound(loads.begin(), loads.end(), p.best.load), loads.end());
    std::vector<double> below(loads.begin(), std::lower_bound(loads.begin(), loads.end(), p.best.load));
    std::reverse(below.begin(), below.end());
    const auto high = crossingAmong(g, p.best.load, above);
    e.high = high.value_or(unbounded);
    e.highAtBound = !high;
    const auto low = crossingAmong(g, p.best.load, below);
    e.low = low.value_or(FitLoadRange::minMinutes);
    e.lowAtBound = !low;
    return e;
}

Estimate delayInterval(const LikelihoodProfile& profile, const DelayProfile& p, const ChainFitSettings& settings)
{
    const double minimum = p.best.fit.nll;
    const std::vector<double> loads = settings.loadMinutes ? std::vector<double>{*settings.loadMinutes} : coarseLoads();
    auto g = [&](double d) {
        return beyondIntervalLevel(
            smallestOver(loads, [&](double l) { return profile.at(l, d, &p.best.fit).nll; }).second, minimum);
    };
    // Whole minutes outwards from the best delay, each way to the range's end.
    std::vector<double> above, below;
    for (double d = std::floor(p.best.delay) + 1.0; d <= FitDelayRange::maxMinutes; d += 1.0)
        above.push_back(d);
    for (double d = std::floor(p.best.delay); d >= FitDelayRange::minMinutes; d -= 1.0)
        if (d != p.best.delay)
            below.push_back(d);
    Estimate e{p.best.delay, p.best.delay, p.best.delay};
    const auto high = crossingAmong(g, p.best.delay, above);
    e.high = high.value_or(FitDelayRange::maxMinutes);
    e.highAtBound = !high;
    const auto low = crossingAmong(g, p.best.delay, below);
    e.low = low.value_or(FitDelayRange::minMinutes);
    e.lowAtBound = !low;
    return e;
}

// A (which = 0) or B (which = 1) with L and D profiled. At a fixed theta the
// best L and D may jump along the valley where they trade off (a saturated
// sample carried long, a short loading counted soon), so each theta is
// searched over every coarse grid point that can lie near the interval,
// then refined from the best of them.
Estimate linearIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p, int which, bool loadGiven)
{
    const double best = which == 0 ? p.best.fit.amplitude : p.best.fit.background;
    const double minimum = p.best.fit.nll;
    // A grid point whose own optimum lies this far beyond the level cannot
    // hold a point of the interval nearby: the grid is 2 min and a tenth of L apart.
    constexpr double candidateReach = 8.0;
    struct Candidate {
        LoadAndDelay at;
        std::vector<double> shapes;
        LinearFit last;
    };
    std::vector<Candidate> candidates{{p.best, profile.shapes(p.best.load, p.best.delay), p.best.fit}};
    for (const LoadAndDelay& point : p.grid)
        if (beyondIntervalLevel(point.fit.nll, minimum) <= candidateReach)
            candidates.push_back({point, profile.shapes(point.load, point.delay), point.fit});
    std::vector<double> floors;
    for (const Candidate& c : candidates)
        floors.push_back(c.at.fit.nll);
    const FlooredSearch search(std::move(floors));
    auto fitAt = [&](const std::vector<double>& shapes, double theta, LinearFit& last) {
        last = which == 0 ? fitBackgroundAtAmplitude(profile.terms(), shapes, theta, &last)
                          : fitAmplitudeAtBackground(profile.terms(), shapes, theta, &last);
        return last.nll;
    };
    auto g = [&](double theta) {
        const auto [k, smallest] = search.smallest(
            [&](std::size_t c) { return fitAt(candidates[c].shapes, theta, candidates[c].last); });
        LinearFit last = candidates[k].last;
        auto nll = [&](double l, double d) { return fitAt(profile.shapes(l, d), theta, last); };
        const LoadAndDelay at = descend(candidates[k].at, nll, 3, loadGiven);
        return beyondIntervalLevel(std::min(smallest, nll(at.load, at.delay)), minimum);
    };
    return outwardInterval(g, best, 0.0);
}

HalfLifeEstimate chainHalfLifeWithDelay(const DelayProfile& p, double pointMinutes)
{
    auto halfLife = [&](double l, double d) { return ChainShape(l * 60.0).apparentHalfLifeMinutesAt(pointMinutes + d); };
    HalfLifeEstimate h;
    h.minutes.value = halfLife(p.best.load, p.best.delay);
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    double low = h.minutes.value, high = h.minutes.value;
    bool reachesRise = false;
    for (const LoadAndDelay& point : p.grid)
        if (insideInterval(point.fit.nll, p.best.fit.nll)) {
            const double t = halfLife(point.load, point.delay);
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
