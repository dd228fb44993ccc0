#pragma once
// The one-dimensional searches of the fits: a minimum by golden section, and
// where a function crosses 0 by false position.

#include <cmath>
#include <functional>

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

// Where g, not positive at `inside` and positive at `outside`, crosses 0: the
// Illinois form of the false-position method, to within `tolerance`.
inline double zeroCrossing(const std::function<double(double)>& g, double inside, double gInside, double outside,
                           double gOutside, double tolerance)
{
    int side = 0;
    for (int i = 0; i < 60 && std::fabs(outside - inside) > tolerance; ++i) {
        const double x = (inside * gOutside - outside * gInside) / (gOutside - gInside);
        const double gx = g(x);
        if (gx > 0.0) {
            outside = x;
            gOutside = gx;
            if (side == 1)
                gInside *= 0.5;
            side = 1;
        } else {
            inside = x;
            gInside = gx;
            if (side == -1)
                gOutside *= 0.5;
            side = -1;
        }
        if (gx == 0.0)
            return x;
    }
    return 0.5 * (inside + outside);
}

} // namespace velkora
