#include "fit/profile_interval.h"

#include "fit/line_search.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

constexpr int maxSteps = 200;

// The crossing between a value inside and one beyond the level.
double crossingBetween(const std::function<double(double)>& g, double best, double inside, double gInside,
                       double outside, double gOutside)
{
    return zeroCrossing(g, inside, gInside, outside, gOutside,
                        {.relativeWidth = crossingPositionTolerance,
                         .origin = std::isfinite(best) ? best : 0.0,
                         .value = crossingTolerance});
}

IntervalEnd byStrides(const ParameterProfile& p, const std::function<double(double)>& g, double direction)
{
    const double bound = direction < 0.0 ? p.lowest : p.highest;
    const double room = std::fabs(bound - p.best); // infinite where the bound is
    double stride = p.stride > 0.0 ? p.stride : 0.05 * std::max(std::fabs(p.best), 1.0);
    if (p.openBounds)
        stride = std::min(stride, 0.5 * room);
    double inside = p.best, gInside = -intervalDevianceRise;
    for (int step = 0; step < maxSteps; ++step) {
        const bool reachesBound = stride >= room;
        if (reachesBound && p.openBounds) // the halving has run into the bound's last rounding
            break;
        const double outside = reachesBound ? bound : p.best + direction * stride;
        if (!std::isfinite(outside))
            break;
        const double gOutside = g(outside);
        if (gOutside > 0.0)
            return {crossingBetween(g, p.best, inside, gInside, outside, gOutside), false};
        if (reachesBound)
            break;
        inside = outside;
        gInside = gOutside;
        stride = p.openBounds ? furtherTowardsLimit(stride, room) : 2.0 * stride;
    }
    // Still inside: at the bound, or as near an open one as the steps came.
    return {p.openBounds ? inside : bound, true};
}

IntervalEnd byStops(const ParameterProfile& p, const std::function<double(double)>& g, double direction)
{
    const double bound = direction < 0.0 ? p.lowest : p.highest;
    const bool known = p.stopNll.size() == p.stops.size();
    std::vector<std::size_t> beyond; // the stops' indices outwards from the best value
    for (std::size_t i = 0; i < p.stops.size(); ++i)
        if (direction * (p.stops[i] - p.best) > 0.0)
            beyond.push_back(i);
    if (direction < 0.0)
        std::reverse(beyond.begin(), beyond.end());
    std::size_t first = 0;
    double inside = p.best, gInside = -intervalDevianceRise;
    if (known)
        for (std::size_t k = 0; k < beyond.size(); ++k)
            if (insideInterval(p.stopNll[beyond[k]], p.minimum)) {
                first = k + 1;
                inside = p.stops[beyond[k]];
                gInside = beyondIntervalLevel(p.stopNll[beyond[k]], p.minimum);
            }
    for (std::size_t k = first; k < beyond.size(); ++k) {
        const double stop = p.stops[beyond[k]];
        const double gStop = known ? beyondIntervalLevel(p.stopNll[beyond[k]], p.minimum) : g(stop);
        if (gStop > 0.0) {
            if (!std::isfinite(stop)) // first outside at infinity: no end short of the bound
                return {bound, true};
            // From an infinite value inside to the first finite one outside, nothing lies between.
            if (!std::isfinite(inside))
                return {stop, false};
            return {crossingBetween(g, p.best, inside, gInside, stop, gStop), false};
        }
        inside = stop;
        gInside = gStop;
    }
    return {bound, true};
}

} // namespace

IntervalEnd profileIntervalEnd(const ParameterProfile& p, double direction)
{
    const double bound = direction < 0.0 ? p.lowest : p.highest;
    if (!(direction * (bound - p.best) > 0.0)) // at the bound already (saturation among them)
        return {bound, true};
    const auto g = [&](double x) { return beyondIntervalLevel(p.nll(x), p.minimum); };
    if (!p.stops.empty())
        return byStops(p, g, direction);
    if (!p.openBounds && (std::isfinite(bound) || p.profileAtInfinity) && g(bound) <= 0.0)
        return {bound, true};
    return byStrides(p, g, direction);
}

Estimate profileInterval(const ParameterProfile& p)
{
    const IntervalEnd low = profileIntervalEnd(p, -1.0);
    const IntervalEnd high = profileIntervalEnd(p, 1.0);
    return {p.best, low.value, high.value, low.atBound, high.atBound};
}

} // namespace velkora
