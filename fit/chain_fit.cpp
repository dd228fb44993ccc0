/*
 * Fits the decay chain to a series of interval counts and reports the best values, their intervals
 * and several tests of the fit. The input is checked, corrected for live share and dead time, and
 * profiled over the loading time, with the delay either held or fitted too. The expected counts
 * and the deviance follow from the best point. Where intervals are wanted, parameter ranges,
 * half-lives, the p-value and trend flags are added. That last stage can refit replicas through
 * the same entry point, so the early return for fits without intervals also ends the recursion.
 */
#include "fit/chain_fit.h"

#include "fit/delay_profile.h"
#include "fit/load_profile.h"
#include "fit/bootstrap_refits.h"
#include "model/decay_run.h"
#include "model/instruction_set.h"
#include "runtime/correctly_rounded_ln.h"
#include "runtime/decimal_text.h"
#include "runtime/fast_math.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velkora {

// Turns the local decay rate of the data around the point into a half-life, as ln 2 over the rate.
// Where no local decay is found it returns nothing and leaves `intervals` as the caller had it.
std::optional<HalfLifeEstimate> dataHalfLifeAround(const CountSeries& data, double point, double background,
                                                   std::size_t& intervals)
{
    const auto decay = localDecayAround(data, point, background);
    if (!decay)
        return std::nullopt;
    intervals = decay->intervals;
    const double ln2 = correctlyRoundedLn(2.0);
    HalfLifeEstimate h;
    // A rate that is zero or negative (counts flat or rising) has no finite half-life and is given
    // the value 0.
    h.minutes.value = decay->rate > 0.0 ? ln2 / decay->rate : 0.0;
    h.meaningful = isMeaningfulHalfLife(h.minutes.value);
    // The bounds swap, because a faster decay means a shorter half-life: rates from 0.02 to 0.03
    // per minute give about 23.1 to 34.7 minutes. A lower rate at or below zero leaves the
    // half-life open upwards.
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
    // The model is mu = minutes * exp(alpha + beta * t), fitted by Newton steps from a flat start:
    // alpha is the log of the mean rate and beta is 0.
    double alpha = 0.0, beta = 0.0;
    double total = 0.0, length = 0.0, centre = 0.0;
    for (std::size_t i = from; i < data.size(); ++i) {
        total += data[i].counts;
        length += data[i].minutes();
        centre += 0.5 * (data[i].startMinutes + data[i].endMinutes) * data[i].minutes();
    }
    // Without counts the logarithm of the mean rate below would be minus infinity, so this reports
    // no trend, with z = 0.
    if (total <= 0.0)
        return {0.0, 0.0};
    // Times are measured from the length-weighted mean midpoint, which keeps alpha and beta nearly
    // independent and the 2x2 system well conditioned.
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
        // Written as a negation so that NaN stops the loop too. A single interval ends here at
        // once: its time from the centre is 0, so hbb and det are 0 and the slope stays 0.
        if (!(det > 0.0))
            break;
        const double da = (hbb * ga - hab * gb) / det;
        const double db = (haa * gb - hab * ga) / det;
        // Steps are limited to 1 either way so that an early overshoot cannot blow up the
        // exponential. Convergence is judged on the unclamped steps.
        alpha += std::clamp(da, -1.0, 1.0);
        beta += std::clamp(db, -1.0, 1.0);
        if (std::fabs(da) < 1e-12 && std::fabs(db) < 1e-12)
            break;
    }
    // The z value is the slope over its standard error, taken as 1 / sqrt(hbb), which leaves out
    // the small coupling with alpha. hbb comes from the last pass, before its final step.
    return {beta, hbb > 0.0 ? beta * std::sqrt(hbb) : 0.0};
}

// Both the whole series and its later half must rise with z above 2, so counts that grow at first
// and then level off or fall do not qualify. With 5 intervals the later half starts at index 2 and
// holds three.
bool risesThroughout(const CountSeries& data)
{
    const auto whole = logLinearTrend(data, 0);
    const auto lastHalf = logLinearTrend(data, data.size() / 2);
    return whole.second > 2.0 && lastHalf.second > 2.0;
}

} // namespace

void checkFitInput(const CountSeries& data, const ChainFitSettings& settings, int freeParameters)
{
    // One interval more than the free parameters leaves at least one degree of freedom: three free
    // parameters need four intervals.
    const std::size_t needed = static_cast<std::size_t>(freeParameters) + 1;
    if (data.size() < needed)
        throw FitInputError(say(Text::fitTooFewIntervals, data.size(),
                                {{"parameters", std::to_string(freeParameters)}, {"needed", std::to_string(needed)}}));
    double total = 0.0;
    for (const CountInterval& interval : data) {
        // The negated comparison refuses NaN as well as negative counts; infinity needs the second
        // test.
        if (!(interval.counts >= 0.0) || !std::isfinite(interval.counts))
            throw FitInputError(say(Text::fitCountsNotFinite));
        if (!(interval.endMinutes > interval.startMinutes) || interval.startMinutes < 0.0)
            throw FitInputError(say(Text::fitIntervalNoLength));
        total += interval.counts;
    }
    // Gaps between intervals are allowed, overlaps are not; the 1e-9 minutes absorb rounding where
    // one interval's end is the next one's start.
    for (std::size_t i = 1; i < data.size(); ++i)
        if (data[i].startMinutes < data[i - 1].endMinutes - 1e-9)
            throw FitInputError(say(Text::fitIntervalsOutOfOrder));
    if (total <= 0.0)
        throw FitInputError(say(Text::fitAllZero));
    if (settings.background) {
        const auto& b = *settings.background;
        if (!(b.minutes > 0.0) || !(b.counts >= 0.0))
            throw FitInputError(say(Text::fitBackgroundEmpty));
        const double rate = b.counts / b.minutes;
        // At least one interval must exceed the measured background. With 300 counts in 10 minutes
        // the rate is 30 per minute, so a 2-minute interval has to hold more than 60 counts.
        const bool aboveEvery = std::all_of(data.begin(), data.end(),
                                            [rate](const CountInterval& i) { return rate * i.minutes() >= i.counts; });
        if (aboveEvery)
            throw FitInputError(say(Text::fitBackgroundAboveCounts, {{"rate", numberText(rate)}}));
    }
}


CountSeries deadTimeCorrected(const CountSeries& data, double deadTimeSeconds)
{
    CountSeries corrected = data;
    // A click counter's counts over its live time: the counts of the whole interval.
    for (CountInterval& interval : corrected)
        if (interval.liveShare < 1.0) {
            // 900 counts at a live share of 0.9 become 1000. The share is then set to 1, so
            // correcting the result again does not scale it twice.
            interval.counts = interval.counts / interval.liveShare;
            interval.liveShare = 1.0;
        }
    if (deadTimeSeconds <= 0.0)
        return corrected;
    for (CountInterval& interval : corrected) {
        // The share of the interval lost to dead time, with each recorded count blocking the
        // counter for a fixed time. 60000 counts in one minute at 0.0001 s give a loss of 0.1, and
        // 60000 / 0.9 is about 66667 true counts.
        const double loss = interval.counts * deadTimeSeconds / (interval.minutes() * 60.0);
        // At a loss of 1 or more the divisor below would be zero or negative, so such input is
        // refused.
        if (loss >= 1.0)
            throw FitInputError(say(Text::fitDeadAllTheTime, {{"dead", numberText(deadTimeSeconds)},
                                                              {"counts", numberText(interval.counts)},
                                                              {"seconds", numberText(interval.minutes() * 60.0)}}));
        interval.counts = interval.counts / (1.0 - loss);
    }
    return corrected;
}

// Finds the interval with the largest deviance above the threshold, or nothing where none exceeds
// it. The comparison is strict, so the earliest of equals is kept.
std::optional<std::size_t> intervalFarOutside(const CountSeries& data, const std::vector<double>& expected)
{
    std::optional<std::size_t> farthest;
    double most = farOutsideDeviance;
    for (std::size_t i = 0; i < data.size() && i < expected.size(); ++i) {
        const double d = intervalDeviance(data[i].counts, expected[i]);
        if (d > most) {
            most = d;
            farthest = i;
        }
    }
    return farthest;
}

std::size_t intervalsWithFewCounts(const CountSeries& data)
{
    return static_cast<std::size_t>(
        std::count_if(data.begin(), data.end(), [](const CountInterval& i) { return i.counts <= 10.0; }));
}

namespace {

// Counts that fall faster than Bi-214 alone, the fastest fall any sample of
// the chain shows (every other term of its activity rises or falls slower,
// and a background slows the fall): by the log-linear slope of all the counts.
bool fallsFasterThanTheChain(const CountSeries& data)
{
    // The slope alone decides; z serves just to drop a fit that yielded no usable trend.
    const auto [slope, z] = logLinearTrend(data, 0);
    if (!(slope < 0.0) || z == 0.0)
        return false;
    const double fastest = correctlyRoundedLn(2.0) / (DecayChain::biHalfLifeSeconds / 60.0);
    return -slope > fastest;
}

} // namespace

ChainFit fitChain(const CountSeries& input, const ChainFitSettings& settings)
{
    clearUpperVectorState(); // the fit is scalar SSE code: whatever ran before must not slow it
    if (settings.loadMinutes && !FitLoadRange::holds(*settings.loadMinutes))
        throw FitInputError(say(Text::fitLoadOutOfRange, {{"low", numberText(FitLoadRange::minMinutes)},
                                                          {"high", numberText(FitLoadRange::maxMinutes)}}));
    // The given delay is checked just where it is held; when the delay is fitted, this value is
    // not validated.
    if (!settings.fitDelay && !(settings.delayMinutes >= 0.0 && std::isfinite(settings.delayMinutes)))
        throw FitInputError(say(Text::fitDelayNotFinite));
    if (!(settings.deadTimeSeconds >= 0.0))
        throw FitInputError(say(Text::fitDeadTimeNegative));
    // Amplitude and background are counted as free throughout; the loading time adds one unless
    // given, the delay one if fitted. A given load with a fitted delay makes 3.
    const int freeParameters = (settings.loadMinutes ? 2 : 3) + (settings.fitDelay ? 1 : 0);
    // Must precede the dead-time correction, which divides by the interval lengths checked here.
    checkFitInput(input, settings, freeParameters);

    ChainFit fit;
    fit.data = deadTimeCorrected(input, settings.deadTimeSeconds);
    fit.loadGiven = settings.loadMinutes.has_value();
    fit.delayFitted = settings.fitDelay;
    const LikelihoodProfile profile(fit.data, settings.background);
    LoadProfile load;
    DelayProfile delayed;
    double delay = settings.delayMinutes;
    if (settings.fitDelay) {
        // The joint profile fills just the best point of `load`; its other members stay at their
        // defaults, so the interval steps below must use `delayed` in this case.
        delayed = profileLoadAndDelay(profile, settings);
        load.best = delayed.best.load;
        load.fit = delayed.best.fit;
        delay = delayed.best.delay;
    } else {
        load = profileLoad(profile, settings, delay);
    }

    // Value and both bounds start equal. They stay so for a held parameter, and for all of them
    // where no intervals are asked for.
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
    fit.farOutside = intervalFarOutside(fit.data, fit.expected);
    // A measured background is one more observation: 20 intervals with it and 3 free parameters
    // leave 18.
    fit.degreesOfFreedom = static_cast<int>(fit.data.size()) + (settings.background ? 1 : 0) - freeParameters;
    // Bootstrap refits run without intervals and leave here with their deviance, before the test
    // below could start another bootstrap. The p-value, half-lives and trend flags keep their
    // defaults.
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
        if (!settings.loadMinutes)
            fit.loadMinutes = loadInterval(profile, load, delay);
        fit.peakCpm = linearInterval(profile, load, 0, delay);
        fit.backgroundCpm = linearInterval(profile, load, 1, delay);
        // Needs the loading-time interval set just above, since the half-life's range is taken
        // over it.
        fit.chainHalfLife = chainHalfLifeOver(fit.loadMinutes, settings.pointMinutes + delay);
    }
    if (!settings.loadMinutes) {
        // A best value on a bound is reported as such, even inside the grid's resolution.
        fit.loadMinutes.lowAtBound = fit.loadMinutes.lowAtBound || load.best <= FitLoadRange::minMinutes + 1e-3;
        fit.loadSaturated = std::isinf(fit.loadMinutes.high);
    }
    // A delay interval spanning a third or more of the permitted range means that the data hardly
    // determine the delay.
    fit.delayUnresolved = settings.fitDelay && fit.delayMinutes.high - fit.delayMinutes.low >=
                                                   (FitDelayRange::maxMinutes - FitDelayRange::minMinutes) / 3.0;
    // A sample whose part is compatible with none has no half-life of the chain.
    fit.sampleCompatibleWithZero = fit.peakCpm.lowAtBound;
    // Has to follow both branches above, which set the chain's half-life. The half-life from the
    // data itself is still worked out below.
    if (fit.sampleCompatibleWithZero)
        fit.chainHalfLife = {};
    fit.dataHalfLife = dataHalfLifeAround(fit.data, settings.pointMinutes, load.fit.background,
                                          fit.dataHalfLifeIntervals);

    // Data sets like these drawn from the fitted chain, each fitted again, where the chi-square is not fair.
    const DevianceTest test = testDeviance(
        fit.data, fit.expected, load.fit.background, fit.deviance, fit.degreesOfFreedom, settings,
        [](const CountSeries& replica, const ChainFitSettings& refit) { return fitChain(replica, refit).deviance; });
    fit.smallIntervals = test.smallIntervals;
    fit.chiSquareFair = test.chiSquareFair;
    fit.pValue = test.pValue;
    fit.bootstrapReplicas = test.bootstrapReplicas;
    fit.risingThroughout = risesThroughout(fit.data);
    fit.fallsFasterThanTheChain = fallsFasterThanTheChain(fit.data);
    return fit;
}

} // namespace velkora
