// A measurement as the page and velkora-sim take it: a class's hand table
// read and fitted with both models and their comparison (what the page's fit
// worker does for each text), and a logger's 100,000 rows read. The page's
// benchmark (tests/web/page_bench.cjs) runs the same in the page's module
// beside these.

#include "report/fit_report.h"
#include "measurement/measurement_reader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace velkora;

std::string handTable()
{
    std::ifstream in(VELKORA_MEASUREMENTS_DIR "/hand_from_zero_de.csv", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A logger's long file: 100,000 one-second rows, as the page's benchmark makes it.
std::string manyRows()
{
    std::string text = "start_minutes,end_minutes,counts\n";
    for (int k = 0; k < 100000; ++k)
        text += std::to_string(k) + "," + std::to_string(k + 1) + "," + std::to_string(300 - k % 7) + "\n";
    return text;
}

void measurementReadAndFit(benchmark::State& state)
{
    const std::string text = handTable();
    for (auto _ : state) {
        const Measurement m = readMeasurement(text);
        FitReport report = fitMeasurement("hand_from_zero_de.csv", m, ChainFitSettings{}, false);
        benchmark::DoNotOptimize(report.fit.deviance);
    }
}
BENCHMARK(measurementReadAndFit)->Name("measurement/hand_table_read_and_fit")->Unit(benchmark::kMillisecond);

void measurementRead100000Rows(benchmark::State& state)
{
    const std::string text = manyRows();
    for (auto _ : state) {
        const Measurement m = readMeasurement(text);
        benchmark::DoNotOptimize(m.intervals.data());
    }
}
BENCHMARK(measurementRead100000Rows)->Name("measurement/read_100000_rows")->Unit(benchmark::kMillisecond);

} // namespace
