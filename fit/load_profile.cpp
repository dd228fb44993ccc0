#include "fit/load_profile.h"

#include "fit/line_search.h"
#include "fit/profile_interval.h"
#include "model/decay_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora {

namespace {

constexpr double gridStepMinutes = 0.1;
constexpr double coarseGridRatio = 1.01;

} // namespace

// The grid's loading times: 0.1 min apart from the range's start to 45 min,
// where the profile changes fast, then 1 % apart to the range's end, then
// the saturated chain.
const std::vector<double>& loadGrid()
{
    static const std::vector<double> grid = [] {
        std::vector<double> g;
        const int fine = static_cast<int>((fineGridEndMinutes - FitLoadRange::minMinutes) / gridStepMinutes + 0.5);
        for (int j = 0; j <= fine; ++j)
            g.push_back(FitLoadRange::minMinutes + gridStepMinutes * j);
        for (double l = fineGridEndMinutes * coarseGridRatio; l < FitLoadRange::maxMinutes; l *= coarseGridRatio)
            g.push_back(l);
        g.push_back(FitLoadRange::maxMinutes);
        g.push_back(unbounded);
        return g;
    }();
    return grid;
}

int gridPoints() { return static_cast<int>(loadGrid().size()); }
int lastFinitePoint() { return gridPoints() - 2; }
double gridLoad(int j) { return loadGrid()[static_cast<std::size_t>(j)]; }


LikelihoodProfile::LikelihoodProfile(const CountSeries& data, const std::optional<BackgroundCount>& background)
    : basis_(data)
{
    for (const CountInterval& interval : data) {
        counts_.push_back(interval.counts);
        lengths_.push_back(interval.minutes());
    }
    terms_.counts = &counts_;
    terms_.lengths = &lengths_;
    terms_.background = background;
}

std::vector<double> LikelihoodProfile::shapes(double loadMinutes, double delayMinutes) const
{
    std::vector<double> s;
    basis_.shapesFor(ChainShape(loadMinutes * 60.0), s, delayMinutes);
    return s;
}

LinearFit LikelihoodProfile::at(double loadMinutes, double delayMinutes, const LinearFit* start) const
{
    return fitAmplitudeAndBackground(terms_, shapes(loadMinutes, delayMinutes), start);
}

LoadProfile profileLoad(const LikelihoodProfile& profile, const ChainFitSettings& settings, double delay)
{
    LoadProfile result;
    if (settings.loadMinutes) {
        result.best = *settings.loadMinutes;
        result.fit = profile.at(result.best, delay);
        return result;
    }
    // Without intervals (the bootstrap's refits) every tenth grid point will
    // do: the profile is smooth on that scale, and the golden section between
    // the best one's neighbours finds the minimum all the same.
    const int points = gridPoints();
    const int stride = settings.intervals ? 1 : 10;
    std::vector<int> visited;
    for (int j = 0; j < lastFinitePoint(); j += stride)
        visited.push_back(j);
    visited.push_back(lastFinitePoint());
    visited.push_back(points - 1);
    if (settings.intervals)
        result.gridNll.resize(static_cast<std::size_t>(points));
    std::size_t best = 0;
    LinearFit previous, bestFit;
    for (std::size_t v = 0; v < visited.size(); ++v) {
        // Each grid point starts from its neighbour's answer.
        previous = profile.at(gridLoad(visited[v]), delay, v > 0 ? &previous : nullptr);
        if (settings.intervals)
            result.gridNll[static_cast<std::size_t>(visited[v])] = previous.nll;
        if (v == 0 || previous.nll < bestFit.nll) {
            best = v;
            bestFit = previous;
        }
    }
    if (best == visited.size() - 1) { // saturated: nothing lies beyond
        result.best = unbounded;
        result.fit = bestFit;
        return result;
    }
    const double low = gridLoad(visited[best == 0 ? 0 : best - 1]);
    const double high = gridLoad(visited[std::min(best + 1, visited.size() - 2)]);
    result.best = goldenSectionMinimum([&](double l) { return profile.at(l, delay, &bestFit).nll; }, low, high,
                                       1e-5 * std::max(1.0, low / fineGridEndMinutes));
    result.fit = profile.at(result.best, delay, &bestFit);
    if (result.fit.nll > bestFit.nll) {
        result.best = gridLoad(visited[best]);
        result.fit = profile.at(result.best, delay);
    }
    return result;
}

Estimate loadInterval(const LikelihoodProfile& profile, const LoadProfile& load, double delay)
{
    // Through the grid, whose profile the search left: outwards from the
    // outermost points inside, so that a second valley is not missed. The
    // range's end is as saturated as saturation: an interval that reaches it
    // has no upper end.
    ParameterProfile p;
    p.nll = [&](double l) { return profile.at(l, delay, &load.fit).nll; };
    p.best = load.best;
    p.minimum = load.fit.nll;
    p.lowest = FitLoadRange::minMinutes;
    p.stops = loadGrid();
    p.stopNll = load.gridNll;
    Estimate e = profileInterval(p);
    if (e.high >= FitLoadRange::maxMinutes) {
        e.high = unbounded;
        e.highAtBound = true;
    }
    return e;
}

// The profile interval of A (which = 0) or B (which = 1), with L and the other profiled.
Estimate linearInterval(const LikelihoodProfile& profile, const LoadProfile& load, int which, double delay)
{
    const double best = which == 0 ? load.fit.amplitude : load.fit.background;
    const double minimum = load.fit.nll;

    // The loading times that can take part: those whose own profile is within
    // the interval, each with that profile's value, below which it cannot go.
    std::vector<std::pair<double, double>> candidates{{load.best, minimum}};
    if (!load.gridNll.empty())
        for (int j = 0; j < gridPoints(); ++j) {
            const double own = load.gridNll[static_cast<std::size_t>(j)];
            if (2.0 * (own - minimum) <= intervalDevianceRise + 1e-9)
                candidates.push_back({gridLoad(j), gridLoad(j) == load.best ? minimum : own});
        }
    std::sort(candidates.begin(), candidates.end());
    std::vector<double> loads, floors;
    std::vector<std::vector<double>> shapes;
    for (const auto& [l, own] : candidates) {
        loads.push_back(l);
        floors.push_back(own);
        shapes.push_back(profile.shapes(l, delay));
    }
    // Each candidate starts from its own last answer.
    std::vector<LinearFit> last(loads.size(), load.fit);

    // The best loading time at each theta over all candidates: the profile
    // in L at a fixed theta may have more than one valley where L trades off
    // against the others (a short measurement), so no walk from the last
    // best will do.
    std::vector<double> values(loads.size());
    std::vector<double> valueTheta(loads.size(), std::numeric_limits<double>::quiet_NaN());
    auto valueAt = [&](std::size_t k, double theta) {
        if (valueTheta[k] != theta) {
            const LinearFit f = which == 0 ? fitBackgroundAtAmplitude(profile.terms(), shapes[k], theta, &last[k])
                                           : fitAmplitudeAtBackground(profile.terms(), shapes[k], theta, &last[k]);
            last[k] = f;
            values[k] = f.nll;
            valueTheta[k] = theta;
        }
        return values[k];
    };
    const FlooredSearch search(std::move(floors));
    auto nllAt = [&](double theta) {
        const auto [k, here] = search.smallest([&](std::size_t c) { return valueAt(c, theta); });
        double smallest = here;
        // Between grid points: the vertex of the parabola through the best and its neighbours.
        if (k > 0 && k + 1 < loads.size() && std::isfinite(loads[k + 1])) {
            const double x0 = loads[k - 1], x1 = loads[k], x2 = loads[k + 1];
            const double y0 = valueAt(k - 1, theta), y1 = here, y2 = valueAt(k + 1, theta);
            const double d0 = (y1 - y0) / (x1 - x0), d1 = (y2 - y1) / (x2 - x1);
            const double curvature = (d1 - d0) / (x2 - x0);
            if (curvature > 0.0) {
                const double vertex = 0.5 * (x0 + x1) - d0 / (2.0 * curvature);
                const double slopeAt1 = d0 + curvature * (x1 - x0);
                const double dx = vertex - x1;
                const double atVertex = y1 + slopeAt1 * dx + curvature * dx * dx;
                if (vertex > x0 && vertex < x2)
                    smallest = std::min(smallest, atVertex);
            }
        }
        return smallest;
    };
    ParameterProfile p;
    p.nll = nllAt;
    p.best = best;
    p.minimum = minimum;
    p.lowest = 0.0;
    return profileInterval(p);
}

HalfLifeEstimate chainHalfLifeOver(const Estimate& load, double pointMinutes)
{
    auto halfLife = [&](double l) { return ChainShape(l * 60.0).apparentHalfLifeMinutesAt(pointMinutes); };
    HalfLifeEstimate h;
    h.minutes.value = halfLife(load.value);
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    double low = h.minutes.value, high = h.minutes.value;
    bool reachesRise = false;
    auto include = [&](double l) {
        const double t = halfLife(l);
        if (!isMeaningfulHalfLife(t))
            reachesRise = true;
        else {
            low = std::min(low, t);
            high = std::max(high, t);
        }
    };
    // Steps of 0.05 min up to 45 min, then the grid's loading times, then saturation.
    const double fineHigh = std::min(load.high, fineGridEndMinutes);
    if (load.low <= fineHigh) {
        const int steps = std::max(2, static_cast<int>(std::ceil((fineHigh - load.low) / 0.05)));
        for (int j = 0; j <= steps; ++j)
            include(load.low + (fineHigh - load.low) * j / steps);
    }
    for (double l : loadGrid())
        if (l > fineHigh && l >= load.low && l <= load.high)
            include(l);
    if (load.high > fineHigh && std::isfinite(load.high))
        include(load.high);
    h.minutes.low = low;
    h.minutes.high = reachesRise ? unbounded : high;
    h.minutes.highAtBound = reachesRise;
    return h;
}

} // namespace velkora
