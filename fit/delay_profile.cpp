#include "fit/delay_profile.h"

#include "fit/line_search.h"
#include "fit/profile_interval.h"
#include "model/decay_run.h"

#include <algorithm>
#include <cmath>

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

// The profile intervals of L and D, each with the other at its best: through
// the coarse grid's values of each, outwards from the best.
Estimate loadIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p)
{
    const std::vector<double> delays = coarseDelays();
    ParameterProfile load;
    load.nll = [&](double l) {
        return smallestOver(delays, [&](double d) { return profile.at(l, d, &p.best.fit).nll; }).second;
    };
    load.best = p.best.load;
    load.minimum = p.best.fit.nll;
    load.lowest = FitLoadRange::minMinutes;
    load.stops = coarseLoads();
    return profileInterval(load);
}

Estimate delayInterval(const LikelihoodProfile& profile, const DelayProfile& p, const ChainFitSettings& settings)
{
    const std::vector<double> loads = settings.loadMinutes ? std::vector<double>{*settings.loadMinutes} : coarseLoads();
    ParameterProfile delay;
    delay.nll = [&](double d) {
        return smallestOver(loads, [&](double l) { return profile.at(l, d, &p.best.fit).nll; }).second;
    };
    delay.best = p.best.delay;
    delay.minimum = p.best.fit.nll;
    delay.lowest = FitDelayRange::minMinutes;
    delay.highest = FitDelayRange::maxMinutes;
    for (double d = FitDelayRange::minMinutes; d <= FitDelayRange::maxMinutes; d += 1.0) // whole minutes
        delay.stops.push_back(d);
    return profileInterval(delay);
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
    // The descent from the best grid point alone may stop short along the
    // valley, so that the profile shows spikes where the best grid point
    // changes: it also continues from the last value's L and D.
    LoadAndDelay previous = p.best;
    ParameterProfile linear;
    linear.nll = [&](double theta) {
        const auto [k, smallest] = search.smallest(
            [&](std::size_t c) { return fitAt(candidates[c].shapes, theta, candidates[c].last); });
        LinearFit last = candidates[k].last;
        auto nll = [&](double l, double d) { return fitAt(profile.shapes(l, d), theta, last); };
        LoadAndDelay at = descend(candidates[k].at, nll, 3, loadGiven);
        double value = nll(at.load, at.delay);
        if (previous.load != candidates[k].at.load || previous.delay != candidates[k].at.delay) {
            const LoadAndDelay further = descend(previous, nll, 3, loadGiven);
            const double there = nll(further.load, further.delay);
            if (there < value) {
                at = further;
                value = there;
            }
        }
        previous = at;
        return std::min(smallest, value);
    };
    linear.best = best;
    linear.minimum = minimum;
    linear.lowest = 0.0;
    return profileInterval(linear);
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
