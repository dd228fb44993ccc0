#include "analysis/chain_fit.h"

#include "analysis/chain_shape.h"
#include "analysis/counts_generator.h"
#include "analysis/line_search.h"
#include "model/decay_run.h"
#include "runtime/decimal_text.h"

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace velkora {

namespace {

constexpr double gridStepMinutes = 0.1;
// The grid's loading times from the range's start to its end.
constexpr int gridPoints =
    static_cast<int>((FitLoadRange::maxMinutes - FitLoadRange::minMinutes) / gridStepMinutes + 0.5) + 1;

double gridLoad(int j) { return FitLoadRange::minMinutes + gridStepMinutes * j; }

// The likelihood of the data as a function of the loading time, with A and B at their best.
class Profile {
public:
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

    std::vector<double> shapes(double loadMinutes) const
    {
        std::vector<double> s;
        basis_.shapesFor(ChainShape(loadMinutes * 60.0), s);
        return s;
    }

    LinearFit at(double loadMinutes, const LinearFit* start = nullptr) const
    {
        return fitAmplitudeAndBackground(terms_, shapes(loadMinutes), start);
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

LoadProfile profileLoad(const Profile& profile, const ChainFitSettings& settings)
{
    LoadProfile result;
    if (settings.loadMinutes) {
        result.best = *settings.loadMinutes;
        result.fit = profile.at(result.best);
        return result;
    }
    result.gridNll.resize(gridPoints);
    int bestIndex = 0;
    LinearFit previous, bestFit;
    for (int j = 0; j < gridPoints; ++j) {
        // Each grid point starts from its neighbour's answer.
        previous = profile.at(gridLoad(j), j > 0 ? &previous : nullptr);
        result.gridNll[static_cast<std::size_t>(j)] = previous.nll;
        if (j == 0 || previous.nll < bestFit.nll) {
            bestIndex = j;
            bestFit = previous;
        }
    }
    const double low = gridLoad(std::max(bestIndex - 1, 0));
    const double high = gridLoad(std::min(bestIndex + 1, gridPoints - 1));
    result.best = goldenSectionMinimum([&](double l) { return profile.at(l, &bestFit).nll; }, low, high, 1e-5);
    result.fit = profile.at(result.best, &bestFit);
    if (result.fit.nll > result.gridNll[static_cast<std::size_t>(bestIndex)]) {
        result.best = gridLoad(bestIndex);
        result.fit = profile.at(result.best);
    }
    return result;
}

Estimate loadInterval(const Profile& profile, const LoadProfile& load)
{
    Estimate e{load.best, load.best, load.best};
    const double minimum = load.fit.nll;
    auto g = [&](double l) { return 2.0 * (profile.at(l, &load.fit).nll - minimum) - 1.0; };
    // The outermost grid points inside the interval, then the crossings beyond them.
    int first = -1, last = -1;
    for (int j = 0; j < gridPoints; ++j)
        if (2.0 * (load.gridNll[static_cast<std::size_t>(j)] - minimum) <= 1.0) {
            if (first < 0)
                first = j;
            last = j;
        }
    if (first < 0) { // the refined minimum lies between grid points that are all outside
        first = last = static_cast<int>(std::floor((load.best - FitLoadRange::minMinutes) / gridStepMinutes));
    }
    const double innerLow = std::min(gridLoad(first), load.best);
    const double innerHigh = std::max(gridLoad(last), load.best);
    if (first == 0) {
        e.low = FitLoadRange::minMinutes;
        e.lowAtBound = true;
    } else {
        const double outside = gridLoad(first - 1);
        e.low = zeroCrossing(g, innerLow, g(innerLow), outside, g(outside), 1e-4);
    }
    if (last == gridPoints - 1) {
        e.high = FitLoadRange::maxMinutes;
        e.highAtBound = true;
    } else {
        const double outside = gridLoad(last + 1);
        e.high = zeroCrossing(g, innerHigh, g(innerHigh), outside, g(outside), 1e-4);
    }
    return e;
}

// The profile interval of A (which = 0) or B (which = 1), with L and the other profiled.
Estimate linearInterval(const Profile& profile, const LoadProfile& load, int which)
{
    const double best = which == 0 ? load.fit.amplitude : load.fit.background;
    Estimate e{best, best, best};
    const double minimum = load.fit.nll;

    // The loading times that can take part: those whose own profile is within the interval.
    std::vector<double> loads{load.best};
    if (!load.gridNll.empty())
        for (int j = 0; j < gridPoints; ++j)
            if (2.0 * (load.gridNll[static_cast<std::size_t>(j)] - minimum) <= 1.0 + 1e-9)
                loads.push_back(gridLoad(j));
    std::sort(loads.begin(), loads.end());
    std::vector<std::vector<double>> shapes;
    for (double l : loads)
        shapes.push_back(profile.shapes(l));
    // Each candidate starts from its own last answer.
    std::vector<LinearFit> last(loads.size(), load.fit);

    // The best loading time moves smoothly with theta: from the last best
    // candidate, walk downhill along the candidates until the value rises.
    std::size_t bestIndex = static_cast<std::size_t>(
        std::find(loads.begin(), loads.end(), load.best) - loads.begin());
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
    auto nllAt = [&](double theta) {
        std::size_t k = bestIndex;
        double here = valueAt(k, theta);
        for (int direction : {-1, 1}) {
            while (true) {
                const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(k) + direction;
                if (next < 0 || next >= static_cast<std::ptrdiff_t>(loads.size()))
                    break;
                const double there = valueAt(static_cast<std::size_t>(next), theta);
                if (!(there < here))
                    break;
                k = static_cast<std::size_t>(next);
                here = there;
            }
        }
        bestIndex = k;
        double smallest = here;
        // Between grid points: the vertex of the parabola through the best and its neighbours.
        if (k > 0 && k + 1 < loads.size()) {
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
    auto g = [&](double theta) { return 2.0 * (nllAt(theta) - minimum) - 1.0; };

    // From the estimate outwards in doubling strides until 2 Delta NLL passes 1
    // (downwards no further than the bound 0), then the crossing in between.
    const double scale = std::max(best, 1.0);
    auto outwards = [&](double direction) {
        double inside = best, gInside = -1.0;
        double outside = best, gOutside = -1.0;
        double stride = 0.05 * scale;
        while (gOutside <= 0.0) {
            inside = outside;
            gInside = gOutside;
            outside = std::max(0.0, best + direction * stride);
            gOutside = g(outside);
            stride *= 2.0;
        }
        return zeroCrossing(g, inside, gInside, outside, gOutside, 1e-6 * scale);
    };
    if (best <= 0.0 || g(0.0) <= 0.0) {
        e.low = 0.0;
        e.lowAtBound = true;
    } else {
        e.low = outwards(-1.0);
    }
    e.high = outwards(1.0);
    return e;
}

HalfLifeEstimate chainHalfLifeOver(const Estimate& load, double pointMinutes)
{
    auto halfLife = [&](double l) { return ChainShape(l * 60.0).apparentHalfLifeMinutesAt(pointMinutes); };
    HalfLifeEstimate h;
    h.minutes.value = halfLife(load.value);
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    double low = h.minutes.value, high = h.minutes.value;
    bool reachesRise = false;
    const int steps = std::max(2, static_cast<int>(std::ceil((load.high - load.low) / 0.05)));
    for (int j = 0; j <= steps; ++j) {
        const double t = halfLife(load.low + (load.high - load.low) * j / steps);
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

std::optional<HalfLifeEstimate> dataHalfLifeAround(const CountSeries& data, double point, double background,
                                                   std::size_t& intervals)
{
    const auto decay = localDecayAround(data, point, background);
    if (!decay)
        return std::nullopt;
    intervals = decay->intervals;
    const double ln2 = std::log(2.0);
    HalfLifeEstimate h;
    h.minutes.value = decay->rate > 0.0 ? ln2 / decay->rate : 0.0;
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    h.minutes.low = decay->high > 0.0 ? ln2 / decay->high : 0.0;
    h.minutes.high = decay->low > 0.0 ? ln2 / decay->low : unbounded;
    h.minutes.highAtBound = decay->low <= 0.0;
    h.minutes.lowAtBound = decay->highReachedSearchLimit;
    return h;
}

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
    if (total <= 0.0)
        return {0.0, 0.0};
    centre /= length;
    alpha = std::log(total / length);
    double hbb = 0.0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        double ga = 0, gb = 0, haa = 0, hab = 0;
        hbb = 0;
        for (std::size_t i = from; i < data.size(); ++i) {
            const double t = 0.5 * (data[i].startMinutes + data[i].endMinutes) - centre;
            const double mu = data[i].minutes() * std::exp(alpha + beta * t);
            ga += data[i].counts - mu;
            gb += (data[i].counts - mu) * t;
            haa += mu;
            hab += mu * t;
            hbb += mu * t * t;
        }
        const double det = haa * hbb - hab * hab;
        if (!(det > 0.0))
            break;
        const double da = (hbb * ga - hab * gb) / det;
        const double db = (haa * gb - hab * ga) / det;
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
    const auto lastHalf = logLinearTrend(data, data.size() / 2);
    return whole.second > 2.0 && lastHalf.second > 2.0;
}

void checkInput(const CountSeries& data, const ChainFitSettings& settings, int freeParameters)
{
    const std::size_t needed = static_cast<std::size_t>(freeParameters) + 1;
    if (data.size() < needed)
        throw FitInputError(std::to_string(data.size()) + (data.size() == 1 ? " interval is" : " intervals are") +
                            " too few to fit " + std::to_string(freeParameters) +
                            " parameters; at least " + std::to_string(needed) + " are needed");
    double total = 0.0;
    for (const CountInterval& interval : data) {
        if (!(interval.counts >= 0.0) || !std::isfinite(interval.counts))
            throw FitInputError("the counts must be finite and not negative");
        if (!(interval.endMinutes > interval.startMinutes) || interval.startMinutes < 0.0)
            throw FitInputError("every interval must lie after the end of loading and have a length");
        total += interval.counts;
    }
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
        const bool aboveEvery = std::all_of(data.begin(), data.end(),
                                            [rate](const CountInterval& i) { return rate * i.minutes() >= i.counts; });
        if (aboveEvery)
            throw FitInputError("the measured background (" + shortestText(rate) +
                                " per minute) is at or above every count: the sample shows no activity of its own");
    }
}

} // namespace

CountSeries deadTimeCorrected(const CountSeries& data, double deadTimeSeconds)
{
    if (deadTimeSeconds <= 0.0)
        return data;
    CountSeries corrected = data;
    for (CountInterval& interval : corrected) {
        const double loss = interval.counts * deadTimeSeconds / (interval.minutes() * 60.0);
        if (loss >= 1.0)
            throw FitInputError("a dead time of " + shortestText(deadTimeSeconds) + " s cannot give " +
                                shortestText(interval.counts) + " counts in " + shortestText(interval.minutes() * 60.0) +
                                " s: the tube would be dead all the time");
        interval.counts = interval.counts / (1.0 - loss);
    }
    return corrected;
}

ChainFit fitChain(const CountSeries& input, const ChainFitSettings& settings)
{
    if (settings.loadMinutes && !FitLoadRange::holds(*settings.loadMinutes))
        throw FitInputError("the loading time must lie between " + shortestText(FitLoadRange::minMinutes) + " and " +
                            shortestText(FitLoadRange::maxMinutes) + " minutes");
    if (!(settings.deadTimeSeconds >= 0.0))
        throw FitInputError("the dead time must not be negative");
    const int freeParameters = settings.loadMinutes ? 2 : 3;
    checkInput(input, settings, freeParameters);

    ChainFit fit;
    fit.data = deadTimeCorrected(input, settings.deadTimeSeconds);
    fit.loadGiven = settings.loadMinutes.has_value();
    const Profile profile(fit.data, settings.background);
    const LoadProfile load = profileLoad(profile, settings);

    fit.loadMinutes = {load.best, load.best, load.best};
    fit.peakCpm = {load.fit.amplitude, load.fit.amplitude, load.fit.amplitude};
    fit.backgroundCpm = {load.fit.background, load.fit.background, load.fit.background};

    const std::vector<double> shapes = profile.shapes(load.best);
    fit.expected.resize(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i)
        fit.expected[i] = load.fit.amplitude * shapes[i] + load.fit.background * fit.data[i].minutes();
    fit.deviance = poissonDeviance(profile.terms(), fit.expected, load.fit.background);
    fit.degreesOfFreedom = static_cast<int>(fit.data.size()) + (settings.background ? 1 : 0) - freeParameters;
    if (!settings.intervals)
        return fit;

    if (!settings.loadMinutes) {
        fit.loadMinutes = loadInterval(profile, load);
        // A best value on a bound is reported as such, even inside the grid's resolution.
        fit.loadMinutes.lowAtBound = fit.loadMinutes.lowAtBound || load.best <= FitLoadRange::minMinutes + 1e-3;
        fit.loadMinutes.highAtBound = fit.loadMinutes.highAtBound || load.best >= FitLoadRange::maxMinutes - 1e-3;
    }
    fit.peakCpm = linearInterval(profile, load, 0);
    fit.backgroundCpm = linearInterval(profile, load, 1);
    fit.chainHalfLife = chainHalfLifeOver(fit.loadMinutes, settings.pointMinutes);
    fit.dataHalfLife = dataHalfLifeAround(fit.data, settings.pointMinutes, load.fit.background,
                                          fit.dataHalfLifeIntervals);

    for (const CountInterval& interval : fit.data)
        if (interval.counts <= 10.0)
            ++fit.smallIntervals;
    fit.chiSquareFair = fit.smallIntervals * 5 <= fit.data.size();
    if (fit.degreesOfFreedom > 0 && fit.chiSquareFair) {
        fit.pValue = boost::math::gamma_q(fit.degreesOfFreedom / 2.0, fit.deviance / 2.0);
    } else if (fit.degreesOfFreedom > 0) {
        // Data sets like these drawn from the fitted chain, each fitted again.
        CountsGenerator generator(settings.bootstrapSeed);
        ChainFitSettings refit = settings;
        refit.intervals = false;
        int atLeast = 0;
        for (int r = 0; r < settings.bootstrapReplicas; ++r) {
            CountSeries replica = fit.data;
            for (std::size_t i = 0; i < replica.size(); ++i)
                replica[i].counts = static_cast<double>(generator.poisson(fit.expected[i]));
            if (settings.background)
                refit.background->counts = static_cast<double>(
                    generator.poisson(load.fit.background * settings.background->minutes));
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
        fit.pValue = (1.0 + atLeast) / (1.0 + settings.bootstrapReplicas);
    }
    fit.risingThroughout = risesThroughout(fit.data);
    return fit;
}

} // namespace velkora
