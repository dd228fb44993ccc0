#include "model/decay_run.h"

#include "model/instruction_set.h"
#include "runtime/decimal_text.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"
#include "runtime/locale_separator.h"

#include <algorithm>
#include <cmath>

namespace velkora {

double DecayChain::stepFactor(double halfLifeSeconds)
{
    const double exponent = -stepSeconds / halfLifeSeconds;
    return std::exp(exponent * std::log(2.0));
}

namespace {

constexpr const std::array<double, 1000>& stepFractions = DecayChain::stepFractions;

enum class Supply { always, never, whileLoading };

struct ChainState {
    double nPo = 0.0;
    double nPb = 0.0;
    double nBi = 0.0;
    double peak = 0.0;
};

// The thousand steps of second i; returns the beta count of the last one.
// `supply` says whether t < loadSeconds holds for every step, none, or must
// be tested step by step: t grows with k, so the first two are known ahead.
template <Supply supply>
double integrateSecond(ChainState& s, double second, double loadSeconds, double supplyAmount, double factorPo,
                       double factorPb, double factorBi)
{
    double nPo = s.nPo, nPb = s.nPb, nBi = s.nBi, peak = s.peak;
    double betaStep = 0.0;
    for (std::size_t k = 0; k < 1000; ++k) {
        const double oldPo = nPo;
        const double oldPb = nPb;
        const double oldBi = nBi;
        nPo = factorPo * nPo;
        nPb = factorPb * nPb;
        nBi = factorBi * nBi;
        const double decayedPo = oldPo - nPo;
        const double decayedPb = oldPb - nPb;
        const double decayedBi = oldBi - nBi;
        nPb = nPb + decayedPo;
        nBi = nBi + decayedPb;
        betaStep = decayedPb + decayedBi;
        if constexpr (supply == Supply::always) {
            nPo = supplyAmount + nPo;
        } else if constexpr (supply == Supply::whileLoading) {
            const double t = stepFractions[k] + second;
            if (t < loadSeconds)
                nPo = supplyAmount + nPo;
        }
        if (betaStep > peak)
            peak = betaStep;
    }
    s = {nPo, nPb, nBi, peak};
    return betaStep;
}

// What a run's seconds share: the constants of the integration and where its samples go.
struct RunSeconds {
    double loadSeconds;
    std::int32_t pointSeconds;
    double supplyAmount;
    double factorPo;
    double factorPb;
    double factorBi;
    DecayRun* run;
};

// How the supply stands over second i: for all its steps, none, or for some.
Supply supplyOver(std::int32_t i, double loadSeconds)
{
    const double second = static_cast<double>(i);
    const double firstT = stepFractions.front() + second;
    const double lastT = stepFractions.back() + second;
    return lastT < loadSeconds ? Supply::always : !(firstT < loadSeconds) ? Supply::never : Supply::whileLoading;
}

// Seconds [from, to) of a run: each second's thousand steps, then its
// sample; returns the index of the last second's sample. `supply` holds for
// every second of them, or is whileLoading where it is decided second by second.
template <Supply supply>
std::int32_t integrateSeconds(const RunSeconds& r, ChainState& state, std::int32_t from, std::int32_t to)
{
    std::int32_t sampleIndex = 0;
    for (std::int32_t i = from; i < to; ++i) {
        const double second = static_cast<double>(i);
        const Supply over = supply == Supply::whileLoading ? supplyOver(i, r.loadSeconds) : supply;
        double betaStep;
        if (over == Supply::always)
            betaStep = integrateSecond<Supply::always>(state, second, r.loadSeconds, r.supplyAmount, r.factorPo,
                                                       r.factorPb, r.factorBi);
        else if (over == Supply::never)
            betaStep = integrateSecond<Supply::never>(state, second, r.loadSeconds, r.supplyAmount, r.factorPo,
                                                      r.factorPb, r.factorBi);
        else
            betaStep = integrateSecond<Supply::whileLoading>(state, second, r.loadSeconds, r.supplyAmount,
                                                             r.factorPo, r.factorPb, r.factorBi);
        // The time of the second's last step.
        sampleIndex = roundToInt32(stepFractions.back() + second - r.loadSeconds);
        r.run->keepSecond(sampleIndex, r.pointSeconds, betaStep);
    }
    return sampleIndex;
}

} // namespace

void DecayRun::simulateDecay(const RunParameters& parameters)
{
    // Whatever ran before (drawing, for one) must not slow the scalar code down.
    clearUpperVectorState();
    const std::int32_t endSeconds = parameters.endSeconds;
    // Constant over the run: evaluating them once gives the same values as per step.
    const RunSeconds seconds{parameters.loadSeconds,
                             parameters.pointSeconds,
                             checkedDivide(DecayChain::stepSeconds, parameters.loadSeconds),
                             DecayChain::stepFactor(DecayChain::poHalfLifeSeconds),
                             DecayChain::stepFactor(DecayChain::pbHalfLifeSeconds),
                             DecayChain::stepFactor(DecayChain::biHalfLifeSeconds),
                             this};
    ChainState state;
    std::int32_t sampleIndex = 0;
#if defined(__wasm__)
    // A minute a call, of the kind of supply its seconds have, through a
    // table that keeps the calls from being inlined here: a WebAssembly
    // engine starts a module in its baseline compiler and switches a function
    // to its optimised code only between calls. A minute's steps make its
    // function hot in its first call, so that the rest of the first run runs
    // optimised, and every later run.
    using Minute = std::int32_t (*)(const RunSeconds&, ChainState&, std::int32_t, std::int32_t);
    static constexpr Minute minutes[] = {&integrateSeconds<Supply::always>, &integrateSeconds<Supply::never>,
                                         &integrateSeconds<Supply::whileLoading>};
    for (std::int32_t from = 0; from < endSeconds; from += 60) {
        const std::int32_t to = std::min(from + 60, endSeconds);
        // The supply only ever goes from always to never: alike at both ends, alike throughout.
        const Supply first = supplyOver(from, seconds.loadSeconds);
        const Supply kind = first == supplyOver(to - 1, seconds.loadSeconds) ? first : Supply::whileLoading;
        sampleIndex = minutes[static_cast<int>(kind)](seconds, state, from, to);
    }
#else
    // Natively the seconds are inlined here, which keeps the state in registers.
    if (endSeconds > 0)
        sampleIndex = integrateSeconds<Supply::whileLoading>(seconds, state, 0, endSeconds);
#endif
    betaPeak = state.peak;
    lastSampleIndex = static_cast<double>(sampleIndex);
}

namespace {

// The samples 0 .. lastSampleIndex within the capacity; none for a negative
// index. Written as a comparison that a NaN fails, so that no cast sees a
// negative value.
std::size_t sampleCountUpTo(double lastSampleIndex)
{
    if (!(lastSampleIndex >= 0.0))
        return 0;
    if (lastSampleIndex >= static_cast<double>(DecayRun::sampleCapacity - 1))
        return DecayRun::sampleCapacity;
    return static_cast<std::size_t>(lastSampleIndex) + 1;
}

} // namespace

std::size_t DecayRun::sampleCount() const
{
    return sampleCountUpTo(lastSampleIndex);
}

std::size_t DecayRun::sampleCountFor(const RunParameters& parameters)
{
    if (parameters.endSeconds <= 0)
        return sampleCountUpTo(0.0); // no second: lastSampleIndex stays 0
    const double lastT = stepFractions.back() + static_cast<double>(parameters.endSeconds - 1);
    return sampleCountUpTo(static_cast<double>(roundToInt32(lastT - parameters.loadSeconds)));
}

std::optional<std::size_t> DecayRun::peakSampleIndex() const
{
    const std::size_t count = sampleCount();
    if (count == 0)
        return std::nullopt;
    std::size_t peak = 0;
    for (std::size_t j = 1; j < count; ++j)
        if (betaSamples[j] > betaSamples[peak])
            peak = j;
    return peak;
}

double halfLifeMinutesFrom(double betaBefore, double betaAfter)
{
    if (betaBefore == betaAfter)
        return 0.0;
    if (betaAfter == 0.0)
        return 0.0;
    const double q = checkedDivide(betaBefore, betaAfter);
    if (q <= 0.0)
        return 0.0;
    const double lnQ = checkedLn(q);
    if (lnQ == 0.0) // different samples whose ratio rounds to 1: no meaningful value
        return 0.0;
    return checkedDivide(1.3862943611198906 / lnQ, 60.0);
}

std::optional<double> DecayRun::apparentHalfLifeAt(std::size_t j) const
{
    if (j < 1 || j + 1 >= sampleCount())
        return std::nullopt;
    const double minutes = halfLifeMinutesFrom(betaSamples[j - 1], betaSamples[j + 1]);
    if (!isMeaningfulHalfLife(minutes))
        return std::nullopt;
    return minutes;
}

void DecayRun::estimateHalfLife()
{
    halfLifeMinutes = halfLifeMinutesFrom(betaBefore, betaAfter);
}

bool isMeaningfulHalfLife(double halfLifeMinutes)
{
    return halfLifeMinutes < 10000.0 && halfLifeMinutes > 0.0;
}

std::string halfLifeTextFor(double halfLifeMinutes, char separator)
{
    if (isMeaningfulHalfLife(halfLifeMinutes))
        return formatOneDecimal(halfLifeMinutes, separator) + " min";
    return "nicht sinnvoll";
}

std::string DecayRun::halfLifeText(char separator) const
{
    return halfLifeTextFor(halfLifeMinutes, separator);
}

std::string DecayRun::halfLifeText() const
{
    return halfLifeText(decimalSeparator());
}

} // namespace velkora
