#pragma once
// The one-dimensional searches of the fits: a minimum by golden section,
// where a function crosses 0 by false position; and the smallest of
// candidates' values whose lower bounds are known.

#include "fit/fit_estimates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace velkora {

// The smallest f on [low, high] (f unimodal there), to within `tolerance`.
inline double goldenSectionMinimum(const std::function<double(double)>& f, double low, double high,
                                   double tolerance)
{
    const double ratio = 0.6180339887498949;
    double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
    double f1 = f(x1), f2 = f(x2);
    while (high - low > tolerance) {
        if (f1 < f2) {
            high = x2;
            x2 = x1;
            f2 = f1;
            x1 = high - ratio * (high - low);
            f1 = f(x1);
        } else {
            low = x1;
            x1 = x2;
            f1 = f2;
            x2 = low + ratio * (high - low);
            f2 = f(x2);
        }
    }
    return 0.5 * (low + high);
}

// The next step outwards from 0 towards a limit at distance `limit` that is
// never to be reached (a tilt that leaves no minimum): twice as far, but no
// further than half the rest of the way once it comes near.
inline double furtherTowardsLimit(double t, double limit)
{
    const double doubled = 2.0 * t;
    return std::fabs(doubled) < 0.9 * limit ? doubled : t + 0.5 * ((t > 0.0 ? limit : -limit) - t);
}

// When a search for a crossing may stop: the bracket at most `width` wide,
// or at most `relativeWidth` of its inner end's distance from `origin`, or
// |g| at most `value`.
struct CrossingTolerance {
    double width = 0.0;
    double relativeWidth = 0.0;
    double origin = 0.0;
    double value = 0.0;
};

// Where g, not positive at `inside` and positive at `outside`, crosses 0: the
// Illinois form of the false-position method. Where one end has stayed for
// four steps (a jump of g, which false position only creeps towards), or g
// is not finite outside (no model there), the bracket is halved instead.
inline double zeroCrossing(const std::function<double(double)>& g, double inside, double gInside, double outside,
                           double gOutside, const CrossingTolerance& tolerance)
{
    int side = 0, sameSide = 0;
    auto wide = [&] {
        return std::fabs(outside - inside) >
               std::max(tolerance.width, tolerance.relativeWidth * std::fabs(inside - tolerance.origin));
    };
    for (int i = 0; i < 100 && wide(); ++i) {
        double x = sameSide < 4 && std::isfinite(gOutside)
                       ? (inside * gOutside - outside * gInside) / (gOutside - gInside)
                       : 0.5 * (inside + outside);
        if (!(std::min(inside, outside) <= x && x <= std::max(inside, outside)))
            x = 0.5 * (inside + outside);
        const double gx = g(x);
        if (std::fabs(gx) <= tolerance.value || gx == 0.0)
            return x;
        const int now = gx > 0.0 ? 1 : -1;
        sameSide = now == side ? sameSide + 1 : 1;
        if (gx > 0.0) {
            outside = x;
            gOutside = gx;
            if (side == 1)
                gInside *= 0.5;
        } else {
            inside = x;
            gInside = gx;
            if (side == -1)
                gOutside *= 0.5;
        }
        side = now;
    }
    return 0.5 * (inside + outside);
}

// The smallest of the candidates' values where each value is at least its
// candidate's floor (a profile at a held parameter is never below the
// profile's own optimum there): searched in ascending floor, ties by index,
// it ends at the first candidate whose floor is not below the smallest so far.
class FlooredSearch {
public:
    explicit FlooredSearch(std::vector<double> floors) : floors_(std::move(floors)), order_(floors_.size())
    {
        for (std::size_t c = 0; c < order_.size(); ++c)
            order_[c] = c;
        std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return floors_[a] < floors_[b] || (floors_[a] == floors_[b] && a < b);
        });
    }

    // The candidate of the smallest value(k), and that value (+infinity for none).
    template <typename Value>
    std::pair<std::size_t, double> smallest(const Value& value) const
    {
        std::size_t best = 0;
        double smallest = unbounded;
        for (std::size_t i = 0; i < order_.size() && floors_[order_[i]] < smallest; ++i) {
            const double v = value(order_[i]);
            if (v < smallest) {
                smallest = v;
                best = order_[i];
            }
        }
        return {best, smallest};
    }

private:
    std::vector<double> floors_;
    std::vector<std::size_t> order_;
};

} // namespace velkora
