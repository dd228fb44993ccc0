// The reader's peak heap beside the size of the text it reads, in one run:
// logs of 2,000,000 one-second rows, a spreadsheet's shortest rows ("1;6")
// and GeigerLog's CSV. Every allocation of this program is counted (the
// global operator new), so nothing else runs in it.

#include "long_logs.h"
#include "measurement/measurement_reader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* counted(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = heapNow.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void released(void* p)
{
    if (!p)
        return;
    heapNow.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }

namespace {

using namespace velkora;

// The peak of the heap above what the text itself holds, while the text is read, in counters beside its size.
void readPeak(benchmark::State& state, const std::string& text, const MeasurementReadOptions& options)
{
    std::size_t peakAbove = 0, intervals = 0;
    for (auto _ : state) {
        const std::size_t before = heapNow.load();
        heapPeak.store(before);
        const Measurement m = readMeasurement(text, options);
        intervals = m.intervals.size();
        peakAbove = heapPeak.load() - before;
    }
    const double megabyte = 1024.0 * 1024.0;
    state.counters["text_MB"] = static_cast<double>(text.size()) / megabyte;
    // The text and the reader together, as a program that read the file holds them.
    state.counters["peak_MB"] = static_cast<double>(peakAbove + text.size()) / megabyte;
    state.counters["peak_per_text_byte"] = static_cast<double>(peakAbove + text.size()) / static_cast<double>(text.size());
    // What the measurement itself must hold: one interval (4 doubles) a row.
    state.counters["intervals_MB"] = static_cast<double>(intervals * sizeof(CountInterval)) / megabyte;
}

void secondsRows(benchmark::State& state)
{
    readPeak(state, bench::secondsLog(2000000), {});
}
BENCHMARK(secondsRows)->Name("measurement_memory/read_2000000_rows_t_s_semicolon_counts")->Unit(benchmark::kMillisecond);

void geigerLogRows(benchmark::State& state)
{
    MeasurementReadOptions options;
    options.loadingEnded = *parseLoadingEnd("2026-03-01 10:30:00");
    readPeak(state, bench::geigerLogSeconds(2000000), options);
}
BENCHMARK(geigerLogRows)->Name("measurement_memory/read_2000000_rows_geigerlog_csv")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
