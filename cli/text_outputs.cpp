/*
 * Turns a run and its parameters into text: a captioned summary, a JSON object and a CSV table.
 * JSON and CSV set the integrated beta samples against the exact solution, which ExactCounts works
 * out from the parameters alone. One ExactCounts can serve both, but it must be made from the same
 * parameters as the run, or the deviations would compare two different loadings. The functions
 * return strings and write no file.
 */
#include "cli/text_outputs.h"

#include "model/exact_chain.h"
#include "model/run_json.h"
#include "runtime/decimal_text.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"
#include "runtime/json_text.h"
#include "runtime/locale_separator.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace velkora::sim {

namespace {

// The exact solution for the run's loading, with the same total supply of 1.
ExactChain exactChainFor(const RunParameters& p)
{
    // Supplying 1 / loadSeconds per second over loadSeconds adds up to 1: a loading of 100 s runs
    // at 0.01 per second.
    return ExactChain(p.loadSeconds, checkedDivide(1.0, p.loadSeconds));
}

// The exact beta count of the step that ends with sample j: activity times the step.
double exactBetaCount(const ExactChain& chain, const RunParameters& p, std::size_t j)
{
    // The chain's clock starts with the loading while j counts seconds after it, hence the shift
    // by loadSeconds; sample 0 lies at the end of loading.
    return chain.betaActivityAt(p.loadSeconds + static_cast<double>(j)) * DecayChain::stepSeconds;
}

// How far the integrated count of sample j lies from the exact one, relative to it.
double relativeDeviation(const DecayRun& run, const ExactCounts& exact, std::size_t j)
{
    // Positive where the integration lies above the exact value: 1.001 against 1 gives 0.001.
    return run.betaSamples[j] / exact.at(j) - 1.0;
}

} // namespace

std::string summaryText(const RunParameters& p, const DecayRun& run)
{
    // The window's captions, each with its value.
    return say(Text::formLoadCaption) + ": " + intToText(p.loadMinutes) + "\n" + say(Text::formTotalCaption) + ": " +
           intToText(p.totalMinutes) + "\n" + say(Text::formPointCaption) + ": " + intToText(p.pointMinutes) + "\n" +
           say(Text::formHalfLifeCaption) + ": " + run.halfLifeText() + "\n";
}

ExactCounts::ExactCounts(const RunParameters& p) : chain_(exactChainFor(p)), parameters_(p)
{
    // The table has one entry for each sample the run will keep, so entry j belongs to sample j of
    // the run.
    const std::size_t count = DecayRun::sampleCountFor(p);
    counts_.reserve(count);
    for (std::size_t j = 0; j < count; ++j)
        counts_.push_back(exactBetaCount(chain_, p, j));
}

double ExactCounts::at(std::size_t j) const
{
    // An index past the table is calculated afresh by the same formula, so it costs time but does
    // not change the value.
    return j < counts_.size() ? counts_[j] : exactBetaCount(chain_, parameters_, j);
}

std::string jsonText(const RunParameters& p, const DecayRun& run, bool samples, const ExactCounts& exact)
{
    const ExactChain& chain = exact.chain();
    double maxDeviation = 0.0;
    for (std::size_t j = 0; j < run.sampleCount(); ++j)
        maxDeviation = std::max(maxDeviation, std::fabs(relativeDeviation(run, exact, j)));

    JsonObject json;
    addRunFields(json, p, run, decimalSeparator());
    json.field("maxRelativeDeviation", shortestText(maxDeviation));
    json.field("exactPeakSecondsAfterLoading", shortestText(chain.peakSecondsAfterLoading(run.lastSampleIndex)));
    if (samples)
        json.field("betaSamples", betaSamplesJson(run));
    return json.text();
}

CsvForm localeCsv(char decimalSeparator)
{
    // With a decimal comma, 0,5 would split into two fields if commas also parted the fields; so
    // ',' gives ';' between fields, and other separators keep ','.
    return {decimalSeparator == ',' ? ';' : ',', decimalSeparator};
}

std::string csvText(const RunParameters& p, const DecayRun& run, CsvForm form, const ExactCounts& exact)
{
    const char comma = form.fieldSeparator;
    const auto number = [&form](double x) { return shortestText(x, form.decimalSeparator); };
    std::string header = "seconds_after_loading,beta_count,normalised_rate,exact_beta_count,relative_deviation,"
                         "apparent_half_life_minutes,load_minutes,total_minutes,point_minutes\n";
    // Replacing every comma is right only while no column name contains one.
    std::replace(header.begin(), header.end(), ',', comma);
    // The last three columns are the same on every row, so they are built once, with their leading
    // separator and the line end.
    const std::string parameters = std::string(1, comma) + intToText(p.loadMinutes) + comma +
                                   intToText(p.totalMinutes) + comma + intToText(p.pointMinutes) + '\n';
    std::string out = header;
    for (std::size_t j = 0; j < run.sampleCount(); ++j) {
        const double beta = run.betaSamples[j];
        out += std::to_string(j);
        out += comma;
        out += number(beta);
        out += comma;
        out += number(checkedDivide(beta, run.betaPeak));
        out += comma;
        out += number(exact.at(j));
        out += comma;
        out += number(relativeDeviation(run, exact, j));
        // This separator is written even where no half-life follows: the field then stays empty
        // and the parameters keep their columns.
        out += comma;
        // The program's own estimate from the samples one second either side.
        if (const auto halfLife = run.apparentHalfLifeAt(j))
            out += number(*halfLife);
        out += parameters;
    }
    return out;
}

} // namespace velkora::sim
