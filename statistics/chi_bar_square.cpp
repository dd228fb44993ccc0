/*
 * Turns the correlation of two estimates into mixture weights and applies them to the chi-square
 * tails with one and two degrees of freedom.
 */
#include "statistics/chi_bar_square.h"

#include "runtime/portable_math.h"
#include "statistics/chi_square_tail.h"

#include <algorithm>

namespace velkora {

ChiBarSquareWeights chiBarSquareWeights(double correlation)
{
    constexpr double twoPi = 6.283185307179586;
    // The clamp keeps a correlation rounded just past 1 within the arcsine's domain. At
    // correlation 1 the tilt is 0.25 and the weights are 0, 0.5 and 0.5.
    const double tilt = portableAsin(std::clamp(correlation, -1.0, 1.0)) / twoPi;
    return {0.25 - tilt, 0.5, 0.25 + tilt};
}

double chiBarSquareUpperTail(double correlation, double statistic)
{
    if (!(statistic > 0.0))
        return 1.0;
    const ChiBarSquareWeights w = chiBarSquareWeights(correlation);
    return w.one * chiSquareUpperTail(1, statistic) + w.two * chiSquareUpperTail(2, statistic);
}

} // namespace velkora
