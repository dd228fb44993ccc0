#pragma once
// velkora-sim's text outputs of one run: the summary, JSON and CSV.

#include "model/decay_run.h"
#include "model/exact_chain.h"
#include "model/run_parameters.h"

#include <string>
#include <vector>

namespace velkora::sim {

// The window's captions with the three values used and the half-life text.
std::string summaryText(const RunParameters& p, const DecayRun& run);

// The exact solution's beta count at every sample the run of these
// parameters keeps. It needs nothing of the run, so it can be made while the
// run integrates.
class ExactCounts {
public:
    explicit ExactCounts(const RunParameters& p);
    const ExactChain& chain() const { return chain_; }
    double at(std::size_t sample) const;

private:
    ExactChain chain_;
    RunParameters parameters_;
    std::vector<double> counts_;
};

// The run's values, each number in the shortest form that reads back to the
// same double; with `samples`, every per-second beta sample too.
std::string jsonText(const RunParameters& p, const DecayRun& run, bool samples, const ExactCounts& exact);

struct CsvForm {
    char fieldSeparator = ',';
    char decimalSeparator = '.';
};

// The machine form: comma and dot.
inline constexpr CsvForm machineCsv{};

// The form of the regional settings: their decimal separator, and ';'
// between fields where that separator is a comma.
CsvForm localeCsv(char decimalSeparator);

// One row per second after loading, with the exact solution beside the
// integration, the apparent half-life, and the three parameters on every row.
std::string csvText(const RunParameters& p, const DecayRun& run, CsvForm form, const ExactCounts& exact);

} // namespace velkora::sim
