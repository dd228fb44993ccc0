/*
 * Builds a table of apparent half-lives and normalised beta rates by loading time and minute after
 * loading, and writes it as CSV. rowsFor simulates the runs together and has rowOf pick one sample
 * per minute. The constructor that takes rows checks them and copies them into two flat arrays;
 * the other one makes its rows here and delegates to it, so both pass the same checks. Reads go
 * through cell, which relies on totalMinutes_.
 */
#include "model/halflife_map.h"

#include "runtime/decimal_text.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velkora {

RunParameters HalfLifeMap::runParameters(std::int32_t loadMinutes, std::int32_t totalMinutes)
{
    RunParameters p;
    p.setDefaults();
    // All three texts are non-empty, so none of the defaults survives. A total of 5 becomes 10 and
    // a loading time of 60 becomes 45; the point stays 1, since its limit is at least 9.
    p.setLimitedFromTexts(intToText(loadMinutes), intToText(totalMinutes), "1");
    return p;
}

HalfLifeMap::Row HalfLifeMap::rowOf(const RunParameters& parameters, const DecayRun& run)
{
    Row row;
    row.loadMinutes = parameters.loadMinutes;
    // Both ends count: a total of 45 minutes gives 46 columns, and the last one reads sample 45 *
    // 60 = 2700. The run must therefore come from these same parameters.
    const std::size_t columns = static_cast<std::size_t>(parameters.totalMinutes) + 1;
    row.halfLives.resize(columns);
    row.rates.resize(columns);
    for (std::size_t minute = 0; minute < columns; ++minute) {
        const std::size_t sample = minute * 60;
        row.halfLives[minute] = run.apparentHalfLifeAt(sample);
        row.rates[minute] = checkedDivide(run.betaSamples[sample], run.betaPeak);
    }
    return row;
}

std::vector<HalfLifeMap::Row> HalfLifeMap::rowsFor(std::int32_t firstLoad, std::int32_t step,
                                                   std::int32_t totalMinutes, const ManyRunsOptions& options)
{
    std::vector<RunParameters> parameters;
    // A step of 0 or less counts as 1, or the loop would not end. First 1 and step 4 give the
    // loads 1, 5, ... 45; a first above 45 gives no rows.
    for (std::int32_t load = firstLoad; load <= lastLoadMinutes; load += std::max(step, 1))
        parameters.push_back(runParameters(load, totalMinutes));
    // Runs of 160 kB each: on the heap, and only while the rows are made.
    const auto runs = std::make_unique<DecayRun[]>(parameters.size());
    simulateDecayRuns(parameters, std::span<DecayRun>(runs.get(), parameters.size()), options);
    std::vector<Row> rows;
    for (std::size_t r = 0; r < parameters.size(); ++r)
        rows.push_back(rowOf(parameters[r], runs[r]));
    return rows;
}

HalfLifeMap::HalfLifeMap(std::int32_t totalMinutes, const ManyRunsOptions& options)
    : HalfLifeMap(totalMinutes, rowsFor(firstLoadMinutes, 1, totalMinutes, options))
{
}

HalfLifeMap::HalfLifeMap(std::int32_t totalMinutes, std::vector<Row> rows)
{
    // The limited total is stored before cell is used, since the width of a row in the arrays
    // comes from it.
    totalMinutes_ = runParameters(firstLoadMinutes, totalMinutes).totalMinutes;
    if (rows.size() != static_cast<std::size_t>(loadCount))
        throw std::invalid_argument("a half-life map needs one row for each loading time");
    const std::size_t columns = static_cast<std::size_t>(totalMinutes_) + 1;
    halfLives_.resize(rows.size() * columns);
    rates_.resize(rows.size() * columns);
    // With exactly loadCount rows, all in range and none doubled, no loading time can be left out.
    std::vector<bool> seen(rows.size(), false);
    for (Row& row : rows) {
        // The range tests come first because the index into seen is valid only after them.
        if (row.loadMinutes < firstLoadMinutes || row.loadMinutes > lastLoadMinutes ||
            seen[static_cast<std::size_t>(row.loadMinutes - firstLoadMinutes)] || row.halfLives.size() != columns ||
            row.rates.size() != columns)
            throw std::invalid_argument("a row of the half-life map is missing, doubled or of the wrong length");
        seen[static_cast<std::size_t>(row.loadMinutes - firstLoadMinutes)] = true;
        const auto first = static_cast<std::ptrdiff_t>(cell(row.loadMinutes, 0));
        std::copy(row.halfLives.begin(), row.halfLives.end(), halfLives_.begin() + first);
        std::copy(row.rates.begin(), row.rates.end(), rates_.begin() + first);
    }
}

std::size_t HalfLifeMap::cell(std::int32_t loadMinutes, std::int32_t minutes) const
{
    if (loadMinutes < firstLoadMinutes || loadMinutes > lastLoadMinutes || minutes < 0 || minutes > totalMinutes_)
        throw std::out_of_range("no such cell of the half-life map");
    // The cells lie row by row: with a total of 180, load 2 and minute 3 give 1 * 181 + 3 = 184.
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

std::string halfLifeMapCsv(const HalfLifeMap& map)
{
    std::string out = "load_minutes,minutes_after_loading,apparent_half_life_minutes,normalised_rate\n";
    for (std::int32_t load = HalfLifeMap::firstLoadMinutes; load <= HalfLifeMap::lastLoadMinutes; ++load) {
        for (std::int32_t minute = 0; minute <= map.totalMinutes(); ++minute) {
            out += intToText(load);
            out += ',';
            out += intToText(minute);
            out += ',';
            if (const auto halfLife = map.halfLifeAt(load, minute))
                out += shortestText(*halfLife);
            out += ',';
            out += shortestText(map.rateAt(load, minute));
            out += '\n';
        }
    }
    return out;
}

} // namespace velkora
