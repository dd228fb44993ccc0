/*
 * Fits a decay chain's activity, plus a constant background, to a series of counts by Poisson
 * likelihood, and derives intervals, half-lives and a goodness-of-fit p value. fitChain checks the
 * input, corrects it for dead time and builds a Profile, which gives the best amplitude and
 * background for a loading time and a delay. The search then runs over the loading time alone
 * (profileLoad) or over both (profileLoadAndDelay), and its best fit and stored grid feed the
 * interval functions, so the search must come first. An interval ends where twice the negative
 * log-likelihood has risen by 1 above the minimum. When too many intervals hold few counts,
 * fitChain calls itself on simulated data, with intervals switched off so that the recursion stops
 * after one level.
 */
#include "analysis/chain_fit.h"

#include "analysis/chain_shape.h"
#include "analysis/counts_generator.h"
#include "analysis/line_search.h"
#include "model/decay_run.h"
#include "model/instruction_set.h"
#include "runtime/correctly_rounded_ln.h"
#include "runtime/decimal_text.h"
#include "runtime/fast_math.h"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace velkora {

namespace {

constexpr double gridStepMinutes = 0.1;
constexpr double fineGridEndMinutes = 45.0;
constexpr double coarseGridRatio = 1.01;

// The grid's loading times: 0.1 min apart from the range's start to 45 min,
// where the profile changes fast, then 1 % apart to the range's end, then
// the saturated chain.
const std::vector<double>& loadGrid()
{
    // Built once, on first use, and shared by all callers. The values ascend with infinity last,
    // and the binary search in gridPointBelow and the index arithmetic of the interval code rely
    // on that order.
    static const std::vector<double> grid = [] {
        std::vector<double> g;
        // Adding 0.5 before the cast rounds to the nearest whole number of steps; without it a
        // quotient such as 399.9999 would lose the point at 45 min.
        const int fine = static_cast<int>((fineGridEndMinutes - FitLoadRange::minMinutes) / gridStepMinutes + 0.5);
        for (int j = 0; j <= fine; ++j)
            g.push_back(FitLoadRange::minMinutes + gridStepMinutes * j);
        // Starts one ratio step above 45 min because the fine part already ends there, and stops
        // short of the range's end, which is then added exactly once.
        for (double l = fineGridEndMinutes * coarseGridRatio; l < FitLoadRange::maxMinutes; l *= coarseGridRatio)
            g.push_back(l);
        g.push_back(FitLoadRange::maxMinutes);
        g.push_back(unbounded);
        return g;
    }();
    return grid;
}

int gridPoints() { return static_cast<int>(loadGrid().size()); }
// The last entry is the saturated chain, so the one before it is the longest finite loading time.
int lastFinitePoint() { return gridPoints() - 2; }
double gridLoad(int j) { return loadGrid()[static_cast<std::size_t>(j)]; }

// The likelihood of the data as a function of the loading time, with A and B at their best.
class Profile {
public:
    // Copies the counts and lengths into vectors of its own. terms_ keeps the addresses of those
    // vectors, which is why a Profile is handed on by reference.
    Profile(const CountSeries& data, const std::optional<BackgroundCount>& background) : basis_(data)
    {
        for (const CountInterval& interval : data) {
            counts_.push_back(interval.counts);
            lengths_.push_back(interval.minutes());
        }
        terms_.counts = &counts_;
        terms_.lengths = &lengths_;
        terms_.background = background;
    }

    const PoissonTerms& terms() const { return terms_; }

    // The expected counts per unit of amplitude in each interval. Loading times are minutes here
    // and seconds in ChainShape; an infinite time stays infinite through the factor 60.
    std::vector<double> shapes(double loadMinutes, double delayMinutes) const
    {
        std::vector<double> s;
        basis_.shapesFor(ChainShape(loadMinutes * 60.0), s, delayMinutes);
        return s;
    }

    // Solves for the amplitude and background with the two time parameters held fixed, which
    // leaves the searches only one or two dimensions. The optional start is a nearby answer to
    // begin from.
    LinearFit at(double loadMinutes, double delayMinutes, const LinearFit* start = nullptr) const
    {
        return fitAmplitudeAndBackground(terms_, shapes(loadMinutes, delayMinutes), start);
    }

private:
    IntervalBasis basis_;
    std::vector<double> counts_, lengths_;
    PoissonTerms terms_;
};

struct LoadProfile {
    double best = 0.0;
    LinearFit fit;
    std::vector<double> gridNll; // at every grid point, where L is fitted
};

// Finds the best loading time for a fixed delay: a scan over the grid, then a golden section
// around its best point. A given loading time needs a single fit and leaves gridNll empty, which
// linearInterval takes as the sign that there is nothing else to try.
LoadProfile profileLoad(const Profile& profile, const ChainFitSettings& settings, double delay)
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
    // The longest finite time and saturation are added by hand, so a stride of 10 cannot step over
    // them. With a stride of 1 the list covers the whole grid, and gridNll has no gaps.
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
        // The first point is taken unconditionally because bestFit holds no fit yet.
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
    // The cap at the last but one visited point keeps saturation out of the bracket: a golden
    // section cannot work with an infinite end. If the longest finite time is best, it is itself
    // the upper end.
    const double high = gridLoad(visited[std::min(best + 1, visited.size() - 2)]);
    // The tolerance is 1e-5 min for brackets that start below 45 min and grows in proportion
    // above: from 450 min it is 1e-4 min.
    result.best = goldenSectionMinimum([&](double l) { return profile.at(l, delay, &bestFit).nll; }, low, high,
                                       1e-5 * std::max(1.0, low / fineGridEndMinutes));
    result.fit = profile.at(result.best, delay, &bestFit);
    // The golden section assumes a single dip in its bracket. Should it end on a worse value than
    // the grid had, the grid point is used instead.
    if (result.fit.nll > bestFit.nll) {
        result.best = gridLoad(visited[best]);
        result.fit = profile.at(result.best, delay);
    }
    return result;
}

// The grid point at or just below a loading time.
int gridPointBelow(double load)
{
    const auto& grid = loadGrid();
    // upper_bound finds the first point strictly above the load, so a load that equals a grid
    // point gets that point's own index, and an infinite load gets the last one.
    const auto above = std::upper_bound(grid.begin(), grid.end(), load);
    return std::max(0, static_cast<int>(above - grid.begin()) - 1);
}

// Takes the span from the first to the last grid point inside the interval, ignoring gaps between
// them, and refines each end against the next point outwards. It reads gridNll at every grid
// point, so the search must have run with intervals switched on and the loading time free.
Estimate loadInterval(const Profile& profile, const LoadProfile& load, double delay)
{
    Estimate e{load.best, load.best, load.best};
    const double minimum = load.fit.nll;
    // Equals -1 at the best fit and 0 where the negative log-likelihood is 0.5 higher, the usual
    // one-sigma limit of a profile likelihood. Negative means inside, positive outside.
    auto g = [&](double l) { return 2.0 * (profile.at(l, delay, &load.fit).nll - minimum) - 1.0; };
    // The outermost grid points inside the interval, then the crossings beyond them.
    int first = -1, last = -1;
    for (int j = 0; j < gridPoints(); ++j)
        if (2.0 * (load.gridNll[static_cast<std::size_t>(j)] - minimum) <= 1.0) {
            if (first < 0)
                first = j;
            last = j;
        }
    if (first < 0) // the refined minimum lies between grid points that are all outside
        first = last = gridPointBelow(load.best);
    // The best value may lie outside the span of the grid points found, since it was refined
    // between them; these two lines make sure the interval contains it.
    const double innerLow = std::min(gridLoad(first), load.best);
    const double innerHigh = std::max(gridLoad(last), load.best);
    // With the first grid point inside there is no point further out to bracket a crossing, so the
    // end is the range's bound and is flagged as such.
    if (first == 0) {
        e.low = FitLoadRange::minMinutes;
        e.lowAtBound = true;
    } else {
        const double outside = gridLoad(first - 1);
        e.low = zeroCrossing(g, innerLow, g(innerLow), outside, g(outside), 1e-4);
        if (!std::isfinite(e.low)) // a profile without a crossing the false position can take
            e.low = innerLow;
    }
    // Reaching the longest finite time is enough to leave the interval open, even if the saturated
    // point itself is outside.
    if (last >= lastFinitePoint()) { // into saturation: no upper end
        e.high = unbounded;
        e.highAtBound = true;
    } else {
        const double outside = gridLoad(last + 1);
        e.high = zeroCrossing(g, innerHigh, g(innerHigh), outside, g(outside), 1e-4);
    }
    return e;
}

// The profile interval of A (which = 0) or B (which = 1), with L and the other profiled.
Estimate linearInterval(const Profile& profile, const LoadProfile& load, int which, double delay)
{
    const double best = which == 0 ? load.fit.amplitude : load.fit.background;
    const double minimum = load.fit.nll;

    // The loading times that can take part: those whose own profile is within the interval.
    std::vector<double> loads{load.best};
    // Holding the amplitude or background fixed can only raise the value at a loading time above
    // that time's own profile. A time already outside can therefore never bring the value back
    // inside, and leaving it out costs nothing. The 1e-9 keeps points that sit on the limit up to
    // rounding.
    if (!load.gridNll.empty())
        for (int j = 0; j < gridPoints(); ++j)
            if (2.0 * (load.gridNll[static_cast<std::size_t>(j)] - minimum) <= 1.0 + 1e-9)
                loads.push_back(gridLoad(j));
    // Sorting makes neighbours in the list neighbours in time, which the downhill walk and the
    // parabola need. The best time's index is looked up afterwards for that reason.
    std::sort(loads.begin(), loads.end());
    std::vector<std::vector<double>> shapes;
    for (double l : loads)
        shapes.push_back(profile.shapes(l, delay));
    // Each candidate starts from its own last answer.
    std::vector<LinearFit> last(loads.size(), load.fit);

    // The best loading time moves smoothly with theta: from the last best
    // candidate, walk downhill along the candidates until the value rises.
    std::size_t bestIndex = static_cast<std::size_t>(
        std::find(loads.begin(), loads.end(), load.best) - loads.begin());
    std::vector<double> values(loads.size());
    // NaN compares unequal to everything, so the first request for each candidate always computes
    // a fit.
    std::vector<double> valueTheta(loads.size(), std::numeric_limits<double>::quiet_NaN());
    auto valueAt = [&](std::size_t k, double theta) {
        // Keeps one value per candidate, for the theta it was last asked for. The walk and the
        // parabola ask for the same candidates again, and then no second fit is made.
        if (valueTheta[k] != theta) {
            const LinearFit f = which == 0 ? fitBackgroundAtAmplitude(profile.terms(), shapes[k], theta, &last[k])
                                           : fitAmplitudeAtBackground(profile.terms(), shapes[k], theta, &last[k]);
            last[k] = f;
            values[k] = f.nll;
            valueTheta[k] = theta;
        }
        return values[k];
    };
    // The smallest value over the candidate loading times for one theta. bestIndex outlives the
    // call, so a theta close to the last one needs only a few steps; a single valley along the
    // candidates is assumed.
    auto nllAt = [&](double theta) {
        std::size_t k = bestIndex;
        double here = valueAt(k, theta);
        // Walks down first, then up from wherever that ended. If the first walk moved, the second
        // normally stops at once, because the point it came from was higher.
        for (int direction : {-1, 1}) {
            while (true) {
                const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(k) + direction;
                if (next < 0 || next >= static_cast<std::ptrdiff_t>(loads.size()))
                    break;
                const double there = valueAt(static_cast<std::size_t>(next), theta);
                // Written as a negation so that an equal value or a NaN also ends the walk; the
                // index then moves only on a true decrease and the loop must end.
                if (!(there < here))
                    break;
                k = static_cast<std::size_t>(next);
                here = there;
            }
        }
        bestIndex = k;
        double smallest = here;
        // Between grid points: the vertex of the parabola through the best and its neighbours.
        if (k > 0 && k + 1 < loads.size() && std::isfinite(loads[k + 1])) {
            // The saturated point is excluded from the three, as its infinite distance would spoil
            // the divided differences.
            const double x0 = loads[k - 1], x1 = loads[k], x2 = loads[k + 1];
            const double y0 = valueAt(k - 1, theta), y1 = here, y2 = valueAt(k + 1, theta);
            const double d0 = (y1 - y0) / (x1 - x0), d1 = (y2 - y1) / (x2 - x1);
            const double curvature = (d1 - d0) / (x2 - x0);
            if (curvature > 0.0) {
                // Where the slope d0 + curvature * (2x - x0 - x1) is zero. For loads 20, 21, 22
                // with values 3, 1, 2: d0 = -2, d1 = 1, curvature 1.5, so the vertex is at 20.5 +
                // 0.667 = 21.167 and its value about 0.958 instead of 1.
                const double vertex = 0.5 * (x0 + x1) - d0 / (2.0 * curvature);
                const double slopeAt1 = d0 + curvature * (x1 - x0);
                const double dx = vertex - x1;
                const double atVertex = y1 + slopeAt1 * dx + curvature * dx * dx;
                // A vertex outside the three points would be extrapolation and is not used. Taking
                // the minimum means the parabola can lower the grid's value but not raise it.
                if (vertex > x0 && vertex < x2)
                    smallest = std::min(smallest, atVertex);
            }
        }
        return smallest;
    };
    auto g = [&](double theta) { return 2.0 * (nllAt(theta) - minimum) - 1.0; };
    return outwardInterval(g, best, 0.0);
}

// ---- The delay fitted with the loading time ----

struct LoadAndDelay {
    double load = 0.0;
    double delay = 0.0;
    LinearFit fit;
};

// A coarse grid for the search in two dimensions: every tenth loading time
// of the grid (1 min apart up to 45 min, then 10 %), and saturation; delays 2 min apart.
constexpr double coarseDelayStepMinutes = 2.0;
// Ascending with saturation last, as the binary searches in loadIntervalWithDelay require. The
// range's end is appended separately, so the stride cannot miss it.
std::vector<double> coarseLoads()
{
    std::vector<double> loads;
    for (int j = 0; j < lastFinitePoint(); j += 10)
        loads.push_back(gridLoad(j));
    loads.push_back(FitLoadRange::maxMinutes);
    loads.push_back(unbounded);
    return loads;
}

// Ascending; the range's end is among the values only if it lies a whole number of steps from the
// start.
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
    // Returns the position and the value there. A NaN from f never passes the comparison below and
    // so cannot become the best.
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
    // Next to an infinite neighbour the bracket ends at the best point itself, so only the side
    // below it is searched.
    double high = values[std::min(best + 1, values.size() - 1)];
    if (!std::isfinite(high))
        high = values[best];
    // An empty bracket arises with a single value, as when the loading time is given, and that
    // value is then the answer.
    if (!(high > low))
        return {values[best], bestValue};
    const double x = goldenSectionMinimum(f, low, high, 1e-4 * std::max(1.0, low / fineGridEndMinutes));
    const double v = f(x);
    // The refined point counts only if it beats the scan, so the result is never worse than the
    // best listed value.
    return v < bestValue ? std::pair{x, v} : std::pair{values[best], bestValue};
}

struct DelayProfile {
    LoadAndDelay best;
    // The coarse grid's points and their values, for the half-life's range.
    std::vector<LoadAndDelay> grid;
};

// Coordinate descent from a start: golden sections in L (within 10 %, or the
// grid step below 45 min) and in D (within 1 min), narrowing each round.
template <typename Nll>
LoadAndDelay descend(LoadAndDelay at, const Nll& nll, int rounds)
{
    // Each round shrinks both reaches to 40 %: the delay is searched within 2 min, then 0.8 min,
    // then 0.32 min of the current point. Early rounds can follow a valley that runs diagonally in
    // L and D; later ones settle in it.
    double loadReach = 0.1, delayReach = coarseDelayStepMinutes;
    for (int r = 0; r < rounds; ++r) {
        // A saturated start stays saturated, since an infinite time has no neighbourhood to
        // search; only its delay is refined.
        if (std::isfinite(at.load)) {
            // The wider of 10 % and 1 min is used in the first round: from 5 min the search covers
            // 4 to 6 min, from 20 min it covers 18 to 22 min, cut off at the range's bounds.
            const double low = std::max(FitLoadRange::minMinutes, std::min(at.load * (1.0 - loadReach), at.load - 1.0 * loadReach * 10.0));
            const double high = std::min(FitLoadRange::maxMinutes, std::max(at.load * (1.0 + loadReach), at.load + 1.0 * loadReach * 10.0));
            at.load = goldenSectionMinimum([&](double l) { return nll(l, at.delay); }, low, high, 1e-4);
        }
        // Uses the loading time just found, so the order matters within a round: L moves at the
        // old delay, then D at the new L.
        const double low = std::max(FitDelayRange::minMinutes, at.delay - delayReach);
        const double high = std::min(FitDelayRange::maxMinutes, at.delay + delayReach);
        at.delay = goldenSectionMinimum([&](double d) { return nll(at.load, d); }, low, high, 1e-5);
        loadReach *= 0.4;
        delayReach *= 0.4;
    }
    return at;
}

// Scans all pairs of coarse delay and loading time, then refines the best one with descend. The
// scan guards against settling in a local dip, and its points are kept because
// chainHalfLifeWithDelay reads the range of half-lives from them.
DelayProfile profileLoadAndDelay(const Profile& profile, const ChainFitSettings& settings)
{
    DelayProfile result;
    const std::vector<double> loads = settings.loadMinutes ? std::vector<double>{*settings.loadMinutes} : coarseLoads();
    LinearFit previous;
    bool first = true;
    // Infinity lets the first finite fit in the scan become the best.
    result.best.fit.nll = unbounded;
    for (double d : coarseDelays())
        for (double l : loads) {
            previous = profile.at(l, d, first ? nullptr : &previous);
            first = false;
            result.grid.push_back({l, d, previous});
            if (previous.nll < result.best.fit.nll)
                result.best = {l, d, previous};
        }
    // A copy, so that the fits of the refinement start from the scan's best answer even after
    // result.best has been replaced.
    const LinearFit start = result.best.fit;
    auto nll = [&](double l, double d) { return profile.at(l, d, &start).nll; };
    LoadAndDelay refined = descend(result.best, nll, settings.loadMinutes ? 3 : 4);
    if (settings.loadMinutes)
        refined.load = *settings.loadMinutes;
    refined.fit = profile.at(refined.load, refined.delay, &start);
    // The refined point is accepted only if it is lower, so the minimum the intervals are measured
    // from is not above any scanned point.
    if (refined.fit.nll < result.best.fit.nll)
        result.best = refined;
    return result;
}

// The profile intervals of L and D, each with the other at its best.
Estimate loadIntervalWithDelay(const Profile& profile, const DelayProfile& p)
{
    const double minimum = p.best.fit.nll;
    const std::vector<double> delays = coarseDelays();
    // The value at a loading time with the delay at its best: every call scans all coarse delays
    // and refines, so evaluations are costly and the walks below stop at the first point outside.
    auto g = [&](double l) {
        const auto [d, v] = smallestOver(delays, [&](double d) { return profile.at(l, d, &p.best.fit).nll; });
        (void)d;
        return 2.0 * (v - minimum) - 1.0;
    };
    Estimate e{p.best.load, p.best.load, p.best.load};
    const std::vector<double> loads = coarseLoads();
    // Upwards: the first coarse loading time outside, or none (saturation).
    const auto above = std::upper_bound(loads.begin(), loads.end(), p.best.load);
    // The function is -1 at the best fit by definition, so it need not be evaluated there. inside
    // and gInside then follow the walk and hold the near side of the bracket for the crossing.
    double inside = p.best.load, gInside = -1.0;
    bool closed = false;
    for (auto it = above; it != loads.end(); ++it) {
        const double gl = g(*it);
        if (gl > 0.0) {
            // If only saturation is outside, there is no finite bracket for a crossing; closed
            // stays false and the upper end is reported as open.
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
    // lower_bound, reversed, begins with the first coarse time strictly below the best one, as
    // upper_bound began strictly above it; the best point itself is never its own bracket.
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

// The counterpart of loadIntervalWithDelay for the delay. With a given loading time the list has
// one entry, and smallestOver then returns the value at that time without a search.
Estimate delayInterval(const Profile& profile, const DelayProfile& p, const ChainFitSettings& settings)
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
        // The range's bound stands as the end unless a crossing is found, and it is flagged when
        // none is.
        double end = direction < 0 ? FitDelayRange::minMinutes : FitDelayRange::maxMinutes;
        bool closed = false;
        // Whole minutes outwards from the best delay, to the first outside.
        for (double d = std::floor(p.best.delay) + (direction > 0 ? 1.0 : 0.0);
             direction > 0 ? d <= FitDelayRange::maxMinutes : d >= FitDelayRange::minMinutes; d += direction) {
            // A best delay of 7.3 walks down over 7, 6, ... and up over 8, 9, ...; a best delay of
            // exactly 7 would meet itself on the way down, which would give a bracket of no width.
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
Estimate linearIntervalWithDelay(const Profile& profile, const DelayProfile& p, int which, bool loadGiven)
{
    const double best = which == 0 ? p.best.fit.amplitude : p.best.fit.background;
    const double minimum = p.best.fit.nll;
    // Carried from call to call, so each theta continues from the L and D of the one before. That
    // is why two rounds of descent suffice, and why the result depends slightly on the order in
    // which theta is tried.
    LoadAndDelay at = p.best;
    auto g = [&](double theta) {
        LinearFit last = p.best.fit;
        auto nll = [&](double l, double d) {
            const std::vector<double> s = profile.shapes(l, d);
            last = which == 0 ? fitBackgroundAtAmplitude(profile.terms(), s, theta, &last)
                              : fitAmplitudeAtBackground(profile.terms(), s, theta, &last);
            return last.nll;
        };
        LoadAndDelay from = at;
        if (loadGiven)
            from.load = p.best.load;
        // With a given loading time the inner function ignores the l it is offered, but descend
        // still moves its own copy; the next statement puts the given value back.
        at = descend(from, [&](double l, double d) { return nll(loadGiven ? p.best.load : l, d); }, 2);
        if (loadGiven)
            at.load = p.best.load;
        return 2.0 * (nll(at.load, at.delay) - minimum) - 1.0;
    };
    return outwardInterval(g, best, 0.0);
}

// Collects the half-lives of the scanned pairs that lie inside the interval. No refinement takes
// place between them, so the range is as fine as the coarse grid; the best fit's own half-life is
// in it from the start.
HalfLifeEstimate chainHalfLifeWithDelay(const DelayProfile& p, double pointMinutes)
{
    // The point counts from the start of counting and the chain's shape from the end of loading;
    // the delay is the difference.
    auto halfLife = [&](double l, double d) { return ChainShape(l * 60.0).apparentHalfLifeMinutesAt(pointMinutes + d); };
    HalfLifeEstimate h;
    h.minutes.value = halfLife(p.best.load, p.best.delay);
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    double low = h.minutes.value, high = h.minutes.value;
    bool reachesRise = false;
    for (const LoadAndDelay& point : p.grid)
        if (2.0 * (point.fit.nll - p.best.fit.nll) <= 1.0) {
            const double t = halfLife(point.load, point.delay);
            if (!isMeaningfulHalfLife(t))
                reachesRise = true;
            else {
                low = std::min(low, t);
                high = std::max(high, t);
            }
        }
    h.minutes.low = low;
    // One compatible pair without a meaningful half-life opens the range upwards, whatever the
    // largest finite value was.
    h.minutes.high = reachesRise ? unbounded : high;
    h.minutes.highAtBound = reachesRise;
    return h;
}

// Scans the whole interval of loading times instead of only its ends, since the half-life need not
// change in one direction between them.
HalfLifeEstimate chainHalfLifeOver(const Estimate& load, double pointMinutes)
{
    // pointMinutes after the end of loading.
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
        // Rounding up keeps the step at 0.05 min or less: from 10 to 10.12 min gives 3 steps of
        // 0.04 min. A given loading time has no width, and the minimum of 2 steps then repeats one
        // value harmlessly.
        const int steps = std::max(2, static_cast<int>(std::ceil((fineHigh - load.low) / 0.05)));
        for (int j = 0; j <= steps; ++j)
            include(load.low + (fineHigh - load.low) * j / steps);
    }
    for (double l : loadGrid())
        if (l > fineHigh && l >= load.low && l <= load.high)
            include(l);
    // The upper end is seldom a grid point, so it is included by itself. For a given time above 45
    // min this may be the only point tried.
    if (load.high > fineHigh && std::isfinite(load.high))
        include(load.high);
    h.minutes.low = low;
    h.minutes.high = reachesRise ? unbounded : high;
    h.minutes.highAtBound = reachesRise;
    return h;
}

} // namespace

// The half-life read from the counts near a point, without the chain's shape. It returns nothing,
// and leaves intervals untouched, if no local decay can be determined.
std::optional<HalfLifeEstimate> dataHalfLifeAround(const CountSeries& data, double point, double background,
                                                   std::size_t& intervals)
{
    const auto decay = localDecayAround(data, point, background);
    if (!decay)
        return std::nullopt;
    intervals = decay->intervals;
    const double ln2 = correctlyRoundedLn(2.0);
    HalfLifeEstimate h;
    h.minutes.value = decay->rate > 0.0 ? ln2 / decay->rate : 0.0;
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    // The ends swap because half-life is the inverse of rate: rates of 0.01 to 0.02 per minute
    // become 69.3 down to 34.7 min. A lowest rate of zero or less allows no decay at all, hence
    // the open upper end.
    h.minutes.low = decay->high > 0.0 ? ln2 / decay->high : 0.0;
    h.minutes.high = decay->low > 0.0 ? ln2 / decay->low : unbounded;
    h.minutes.highAtBound = decay->low <= 0.0;
    h.minutes.lowAtBound = decay->highReachedSearchLimit;
    return h;
}

namespace {

// Poisson regression of the counts on time, log-linear: the slope per minute and its z value.
std::pair<double, double> logLinearTrend(const CountSeries& data, std::size_t from)
{
    double alpha = 0.0, beta = 0.0;
    double total = 0.0, length = 0.0, centre = 0.0;
    for (std::size_t i = from; i < data.size(); ++i) {
        total += data[i].counts;
        length += data[i].minutes();
        centre += 0.5 * (data[i].startMinutes + data[i].endMinutes) * data[i].minutes();
    }
    // Covers an empty range as well as one without counts; both would otherwise lead to a division
    // by zero or the logarithm of zero.
    if (total <= 0.0)
        return {0.0, 0.0};
    // Times are measured from the length-weighted mean. With the start values below, this makes
    // the cross term hab vanish in the first pass, which keeps level and slope nearly independent.
    centre /= length;
    alpha = fastLn(total / length);
    double hbb = 0.0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        double ga = 0, gb = 0, haa = 0, hab = 0;
        hbb = 0;
        for (std::size_t i = from; i < data.size(); ++i) {
            const double t = 0.5 * (data[i].startMinutes + data[i].endMinutes) - centre;
            const double mu = data[i].minutes() * fastExp(alpha + beta * t);
            ga += data[i].counts - mu;
            gb += (data[i].counts - mu) * t;
            haa += mu;
            hab += mu * t;
            hbb += mu * t * t;
        }
        const double det = haa * hbb - hab * hab;
        // A determinant that is zero, negative or NaN ends the iteration with the values reached
        // so far.
        if (!(det > 0.0))
            break;
        // Newton's step for both parameters, the 2 by 2 system solved by determinants.
        const double da = (hbb * ga - hab * gb) / det;
        const double db = (haa * gb - hab * ga) / det;
        // Limiting a step to 1 keeps the exponential from running away early on. Convergence is
        // judged by the unlimited step, so a clamped one cannot end the loop.
        alpha += std::clamp(da, -1.0, 1.0);
        beta += std::clamp(db, -1.0, 1.0);
        if (std::fabs(da) < 1e-12 && std::fabs(db) < 1e-12)
            break;
    }
    return {beta, hbb > 0.0 ? beta * std::sqrt(hbb) : 0.0};
}

bool risesThroughout(const CountSeries& data)
{
    const auto whole = logLinearTrend(data, 0);
    // The second half must rise by itself too: a sample that climbs early and then levels off
    // passes the first test and fails this one. With 9 intervals the half starts at index 4.
    const auto lastHalf = logLinearTrend(data, data.size() / 2);
    return whole.second > 2.0 && lastHalf.second > 2.0;
}

} // namespace

// Throws FitInputError at the first rule broken. The later code relies on these checks, for
// instance on positive lengths when it divides by them.
void checkFitInput(const CountSeries& data, const ChainFitSettings& settings, int freeParameters)
{
    // One interval more than parameters, so at least one degree of freedom remains.
    const std::size_t needed = static_cast<std::size_t>(freeParameters) + 1;
    if (data.size() < needed)
        throw FitInputError(std::to_string(data.size()) + (data.size() == 1 ? " interval is" : " intervals are") +
                            " too few to fit " + std::to_string(freeParameters) +
                            " parameters; at least " + std::to_string(needed) + " are needed");
    double total = 0.0;
    for (const CountInterval& interval : data) {
        // The negated comparison also rejects NaN, which a plain test for below zero would let
        // through.
        if (!(interval.counts >= 0.0) || !std::isfinite(interval.counts))
            throw FitInputError("the counts must be finite and not negative");
        if (!(interval.endMinutes > interval.startMinutes) || interval.startMinutes < 0.0)
            throw FitInputError("every interval must lie after the end of loading and have a length");
        total += interval.counts;
    }
    // Gaps are allowed; the 1e-9 min tolerates rounding where one interval ends and the next
    // begins.
    for (std::size_t i = 1; i < data.size(); ++i)
        if (data[i].startMinutes < data[i - 1].endMinutes - 1e-9)
            throw FitInputError("the intervals overlap or are not in the order of time");
    if (total <= 0.0)
        throw FitInputError("all counts are zero: there is nothing to fit");
    if (settings.background) {
        const auto& b = *settings.background;
        if (!(b.minutes > 0.0) || !(b.counts >= 0.0))
            throw FitInputError("the background needs counts of at least 0 over a time above 0 minutes");
        const double rate = b.counts / b.minutes;
        // One interval above the background is enough to pass. Background counts of 30 in 10 min
        // are 3 per minute, so a 2 min interval needs more than 6 counts.
        const bool aboveEvery = std::all_of(data.begin(), data.end(),
                                            [rate](const CountInterval& i) { return rate * i.minutes() >= i.counts; });
        if (aboveEvery)
            throw FitInputError("the measured background (" + shortestText(rate) +
                                " per minute) is at or above every count: the sample shows no activity of its own");
    }
}


CountSeries deadTimeCorrected(const CountSeries& data, double deadTimeSeconds)
{
    if (deadTimeSeconds <= 0.0)
        return data;
    CountSeries corrected = data;
    for (CountInterval& interval : corrected) {
        // The fraction of the interval during which the counter was dead. For 6000 counts in 1 min
        // and 0.0001 s it is 0.01, and the corrected count is 6000 / 0.99, about 6060.6.
        const double loss = interval.counts * deadTimeSeconds / (interval.minutes() * 60.0);
        if (loss >= 1.0)
            throw FitInputError("a dead time of " + shortestText(deadTimeSeconds) + " s cannot give " +
                                shortestText(interval.counts) + " counts in " + shortestText(interval.minutes() * 60.0) +
                                " s: the tube would be dead all the time");
        interval.counts = interval.counts / (1.0 - loss);
    }
    return corrected;
}

std::size_t intervalsWithFewCounts(const CountSeries& data)
{
    return static_cast<std::size_t>(
        std::count_if(data.begin(), data.end(), [](const CountInterval& i) { return i.counts <= 10.0; }));
}

double chiSquareTail(int degreesOfFreedom, double statistic)
{
    // The chi-square tail is the normalised upper incomplete gamma function at half of each
    // argument: 2 degrees of freedom and a statistic of 4 give exp(-2), about 0.135. The degrees
    // of freedom must be positive.
    return boost::math::gamma_q(degreesOfFreedom / 2.0, statistic / 2.0);
}

namespace {

// Counts that fall faster than Bi-214 alone, the fastest fall any sample of
// the chain shows (every other term of its activity rises or falls slower,
// and a background slows the fall): by the log-linear slope of all the counts.
bool fallsFasterThanTheChain(const CountSeries& data)
{
    const auto [slope, z] = logLinearTrend(data, 0);
    if (!(slope < 0.0) || z == 0.0)
        return false;
    // The half-life is turned into minutes first, so the rate has the unit of the slope.
    const double fastest = correctlyRoundedLn(2.0) / (DecayChain::biHalfLifeSeconds / 60.0);
    return -slope > fastest;
}

} // namespace

ChainFit fitChain(const CountSeries& input, const ChainFitSettings& settings)
{
    clearUpperVectorState(); // the fit is scalar SSE code: whatever ran before must not slow it
    if (settings.loadMinutes && !FitLoadRange::holds(*settings.loadMinutes))
        throw FitInputError("the loading time must lie between " + shortestText(FitLoadRange::minMinutes) + " and " +
                            shortestText(FitLoadRange::maxMinutes) + " minutes, or be saturated");
    if (!settings.fitDelay && !(settings.delayMinutes >= 0.0 && std::isfinite(settings.delayMinutes)))
        throw FitInputError("the delay before counting must be finite and not negative");
    if (!(settings.deadTimeSeconds >= 0.0))
        throw FitInputError("the dead time must not be negative");
    // Amplitude and background always count; the loading time and the delay each add one if
    // fitted, giving 2 to 4.
    const int freeParameters = (settings.loadMinutes ? 2 : 3) + (settings.fitDelay ? 1 : 0);
    checkFitInput(input, settings, freeParameters);

    ChainFit fit;
    // The correction comes before the Profile is built, so the fit, the expected counts and the
    // diagnostics all refer to corrected counts.
    fit.data = deadTimeCorrected(input, settings.deadTimeSeconds);
    fit.loadGiven = settings.loadMinutes.has_value();
    fit.delayFitted = settings.fitDelay;
    const Profile profile(fit.data, settings.background);
    LoadProfile load;
    DelayProfile delayed;
    double delay = settings.delayMinutes;
    if (settings.fitDelay) {
        delayed = profileLoadAndDelay(profile, settings);
        load.best = delayed.best.load;
        load.fit = delayed.best.fit;
        delay = delayed.best.delay;
    } else {
        load = profileLoad(profile, settings, delay);
    }

    // Every estimate starts with no width. A refit without intervals returns them like this;
    // otherwise the fitted ones are widened below.
    fit.loadMinutes = {load.best, load.best, load.best};
    fit.delayMinutes = {delay, delay, delay};
    fit.peakCpm = {load.fit.amplitude, load.fit.amplitude, load.fit.amplitude};
    fit.backgroundCpm = {load.fit.background, load.fit.background, load.fit.background};
    fit.nll = load.fit.nll;

    const std::vector<double> shapes = profile.shapes(load.best, delay);
    fit.expected.resize(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        fit.expected[i] = load.fit.amplitude * shapes[i] + load.fit.background * fit.data[i].minutes();
    fit.deviance = poissonDeviance(profile.terms(), fit.expected, load.fit.background);
    // A measured background is one more observation: 10 intervals with it and 3 parameters leave 8
    // degrees of freedom.
    fit.degreesOfFreedom = static_cast<int>(fit.data.size()) + (settings.background ? 1 : 0) - freeParameters;
    if (!settings.intervals)
        return fit;

    if (settings.fitDelay) {
        if (!settings.loadMinutes)
            fit.loadMinutes = loadIntervalWithDelay(profile, delayed);
        fit.delayMinutes = delayInterval(profile, delayed, settings);
        fit.peakCpm = linearIntervalWithDelay(profile, delayed, 0, fit.loadGiven);
        fit.backgroundCpm = linearIntervalWithDelay(profile, delayed, 1, fit.loadGiven);
        fit.chainHalfLife = chainHalfLifeWithDelay(delayed, settings.pointMinutes);
    } else {
        // The loading time's interval must be set before chainHalfLifeOver, which scans it. For a
        // given loading time it still has no width.
        if (!settings.loadMinutes)
            fit.loadMinutes = loadInterval(profile, load, delay);
        fit.peakCpm = linearInterval(profile, load, 0, delay);
        fit.backgroundCpm = linearInterval(profile, load, 1, delay);
        fit.chainHalfLife = chainHalfLifeOver(fit.loadMinutes, settings.pointMinutes + delay);
    }
    if (!settings.loadMinutes) {
        // A best value on a bound is reported as such, even inside the grid's resolution.
        fit.loadMinutes.lowAtBound = fit.loadMinutes.lowAtBound || load.best <= FitLoadRange::minMinutes + 1e-3;
        // Set when the upper end is open, not only when the best fit itself is saturated.
        fit.loadSaturated = std::isinf(fit.loadMinutes.high);
    }
    // A sample whose part is compatible with none has no half-life of the chain.
    fit.sampleCompatibleWithZero = fit.peakCpm.lowAtBound;
    if (fit.sampleCompatibleWithZero)
        fit.chainHalfLife = {};
    // The point is used here without the delay, because the data's times are on the counting
    // scale; the chain's half-life above needed it added.
    fit.dataHalfLife = dataHalfLifeAround(fit.data, settings.pointMinutes, load.fit.background,
                                          fit.dataHalfLifeIntervals);

    fit.smallIntervals = intervalsWithFewCounts(fit.data);
    // At most a fifth of the intervals may have 10 counts or fewer: with 12 intervals, 2 still
    // allow the chi-square distribution and 3 call for the simulation.
    fit.chiSquareFair = fit.smallIntervals * 5 <= fit.data.size();
    if (fit.degreesOfFreedom > 0 && fit.chiSquareFair) {
        fit.pValue = chiSquareTail(fit.degreesOfFreedom, fit.deviance);
    } else if (fit.degreesOfFreedom > 0) {
        // Data sets like these drawn from the fitted chain, each fitted again.
        CountsGenerator generator(settings.bootstrapSeed);
        // Keeps the same choice of fitted parameters, so a replica's deviance is comparable with
        // that of the data. Without intervals the refit returns before it reaches this block.
        ChainFitSettings refit = settings;
        refit.intervals = false;
        int atLeast = 0;
        for (int r = 0; r < settings.bootstrapReplicas; ++r) {
            CountSeries replica = fit.data;
            for (std::size_t i = 0; i < replica.size(); ++i)
                replica[i].counts = static_cast<double>(generator.poisson(fit.expected[i]));
            // The background measurement is redrawn too, as it contributes to the deviance like an
            // interval.
            if (settings.background)
                refit.background->counts = static_cast<double>(
                    generator.poisson(load.fit.background * settings.background->minutes));
            // The replicas are drawn from corrected expectations, so correcting them again would
            // inflate the counts.
            refit.deadTimeSeconds = 0.0;
            double deviance = 0.0;
            try {
                deviance = fitChain(replica, refit).deviance;
            } catch (const FitInputError&) {
                deviance = unbounded; // a replica without counts fits worse than any
            }
            if (deviance >= fit.deviance)
                ++atLeast;
        }
        fit.bootstrapReplicas = settings.bootstrapReplicas;
        // The data set counts as one of its own replicas, so p is never zero: 19 of 199 replicas
        // at least as bad give 20 / 200 = 0.1.
        fit.pValue = (1.0 + atLeast) / (1.0 + settings.bootstrapReplicas);
    }
    fit.risingThroughout = risesThroughout(fit.data);
    fit.fallsFasterThanTheChain = fallsFasterThanTheChain(fit.data);
    return fit;
}

} // namespace velkora
