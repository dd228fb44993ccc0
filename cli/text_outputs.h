#pragma once
// velkora-sim's text outputs of one run: the summary, JSON and CSV.

#include "model/decay_run.h"
#include "model/run_parameters.h"

#include <string>

namespace velkora::sim {

// The window's captions with the three values used and the half-life text.
std::string summaryText(const RunParameters& p, const DecayRun& run);

// The run's values, each number in the shortest form that reads back to the
// same double; with `samples`, every per-second beta sample too.
std::string jsonText(const RunParameters& p, const DecayRun& run, bool samples);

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
std::string csvText(const RunParameters& p, const DecayRun& run, CsvForm form);

} // namespace velkora::sim
