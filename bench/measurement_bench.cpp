// A measurement as the page and velkora-sim take it: a class's hand table
// read and fitted with both models and their comparison (what the page's fit
// worker does for each text), a logger's 100,000 rows read, and logs of
// one-second rows from 10,000 to 2,000,000 read and fitted. The page's
// benchmark (tests/web/page_bench.cjs) runs the same in the page's module
// beside these.

#include "report/fit_report.h"
#include "measurement/measurement_reader.h"
#include "long_logs.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

// Read and fitted with both models and their comparison, as the page's worker does.
void loggerLogReadAndFit(benchmark::State& state)
{
    const std::string text = velkora::bench::secondsLog(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const Measurement m = readMeasurement(text);
        FitReport report = fitMeasurement("log.csv", m, ChainFitSettings{}, false);
        benchmark::DoNotOptimize(report.fit.deviance);
    }
}
BENCHMARK(loggerLogReadAndFit)->Name("measurement/logger_seconds_read_and_fit")->Arg(10000)->Arg(100000)->Arg(2000000)
    ->Unit(benchmark::kMillisecond);

// An hour of one-second rows with the delay before counting fitted too: the costliest fit a logger's hour asks for.
void loggerHourDelayFitted(benchmark::State& state)
{
    const std::string text = velkora::bench::secondsLog(3600);
    ChainFitSettings settings;
    settings.fitDelay = true;
    for (auto _ : state) {
        const Measurement m = readMeasurement(text);
        FitReport report = fitMeasurement("log.csv", m, settings, false);
        benchmark::DoNotOptimize(report.fit.deviance);
    }
}
BENCHMARK(loggerHourDelayFitted)->Name("measurement/logger_hour_of_seconds_delay_fitted")->Unit(benchmark::kMillisecond);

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
