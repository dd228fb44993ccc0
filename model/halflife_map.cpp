#include "model/halflife_map.h"

#include "runtime/conversions.h"
#include "runtime/floating_point.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velkora {

HalfLifeMap::HalfLifeMap(std::int32_t totalMinutes, const ManyRunsOptions& options)
{
    std::vector<RunParameters> parameters;
    for (std::int32_t load = firstLoadMinutes; load <= lastLoadMinutes; ++load) {
        RunParameters p;
        p.setFromTexts("15", "45", "30");
        p.setLimitedFromTexts(intToText(load), intToText(totalMinutes), "1");
        parameters.push_back(p);
    }
    totalMinutes_ = parameters.front().totalMinutes;
    // 45 runs of 160 kB each: on the heap, and only while the map is made.
    const auto runs = std::make_unique<DecayRun[]>(parameters.size());
    simulateDecayRuns(parameters, std::span<DecayRun>(runs.get(), parameters.size()), options);

    const std::size_t columns = static_cast<std::size_t>(totalMinutes_) + 1;
    halfLives_.resize(parameters.size() * columns);
    rates_.resize(parameters.size() * columns);
    for (std::size_t r = 0; r < parameters.size(); ++r) {
        const DecayRun& run = runs[r];
        for (std::size_t minute = 0; minute < columns; ++minute) {
            const std::size_t sample = minute * 60;
            halfLives_[r * columns + minute] = run.apparentHalfLifeAt(sample);
            rates_[r * columns + minute] = checkedDivide(run.betaSamples[sample], run.betaPeak);
        }
    }
}

std::size_t HalfLifeMap::cell(std::int32_t loadMinutes, std::int32_t minutes) const
{
    if (loadMinutes < firstLoadMinutes || loadMinutes > lastLoadMinutes || minutes < 0 || minutes > totalMinutes_)
        throw std::out_of_range("no such cell of the half-life map");
    return static_cast<std::size_t>(loadMinutes - firstLoadMinutes) * (static_cast<std::size_t>(totalMinutes_) + 1) +
           static_cast<std::size_t>(minutes);
}

std::optional<double> HalfLifeMap::halfLifeAt(std::int32_t loadMinutes, std::int32_t minutes) const
{
    return halfLives_[cell(loadMinutes, minutes)];
}

double HalfLifeMap::rateAt(std::int32_t loadMinutes, std::int32_t minutes) const
{
    return rates_[cell(loadMinutes, minutes)];
}

} // namespace velkora
