// The fit's 68 % intervals, checked on many seeded data sets of a class's
// experiment: L = 20 min, background 15 per minute, 1-minute intervals for
// 120 minutes. Each interval must hold the truth in 65 to 71 % of the sets,
// and the median of each estimate must lie within a tenth of the estimates'
// own standard deviation from the truth.

#include "analysis/chain_fit.h"
#include "analysis/synthetic_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

namespace velkora {
namespace {

// With 1000 sets a true coverage of 68 % scatters by sqrt(0.68 * 0.32 / 1000), about 1.5 points,
// so the accepted band is some two standard errors wide on each side. The median below relies on
// this number being even.
constexpr int dataSets = 1000;

struct Truth {
    double load = 20.0;
    double peak = 500.0;
    double background = 15.0;
};

// Element i of each vector comes from the same data set, the one seeded with firstSeed + i.
struct Study {
    std::vector<Estimate> load, peak, background;
};

// Simulates and fits every data set, spread over up to four threads. A seed depends on the index
// of its set and not on the thread, so the number of cores does not change which sets are drawn.
Study runStudy(const Truth& truth, bool loadGiven, std::uint64_t firstSeed)
{
    Study study;
    // Sized before the threads start: each then writes only its own elements, which needs no lock,
    // whereas growing the vectors from several threads would be a race.
    study.load.resize(dataSets);
    study.peak.resize(dataSets);
    study.background.resize(dataSets);
    // Strided shares: with four threads, thread 1 takes sets 1, 5, 9 and so on up to 997.
    auto work = [&](int first, int step) {
        for (int i = first; i < dataSets; i += step) {
            SyntheticCountsSettings s;
            s.loadMinutes = truth.load;
            s.totalMinutes = 120.0;
            s.peakCpm = truth.peak;
            s.backgroundCpm = truth.background;
            s.seed = firstSeed + static_cast<std::uint64_t>(i);
            ChainFitSettings f;
            f.pointMinutes = 30.0;
            if (loadGiven)
                f.loadMinutes = truth.load;
            const ChainFit fit = fitChain(syntheticCounts(s), f);
            const auto index = static_cast<std::size_t>(i);
            study.load[index] = fit.loadMinutes;
            study.peak[index] = fit.peakCpm;
            study.background[index] = fit.backgroundCpm;
        }
    };
    // hardware_concurrency may return 0 where the number is unknown; at least one thread must run,
    // or the study would stay empty.
    const int threads = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t, threads);
    // The threads hold references to study and truth, so they must end before this function
    // returns.
    for (auto& t : pool)
        t.join();
    return study;
}

// Takes the coverage as the share of intervals with the truth inside, ends included, and compares
// the median's offset with the scatter of the estimates themselves.
void expectHonest(const char* what, const std::vector<Estimate>& estimates, double truth)
{
    const double covered = static_cast<double>(std::count_if(estimates.begin(), estimates.end(), [truth](const Estimate& e) {
                               return e.low <= truth && truth <= e.high;
                           })) /
                           static_cast<double>(estimates.size());
    std::vector<double> values;
    for (const Estimate& e : estimates)
        values.push_back(e.value);
    std::sort(values.begin(), values.end());
    // The mean of the two middle values, elements 499 and 500 of 1000; right for an even number of
    // values.
    const double median = 0.5 * (values[values.size() / 2 - 1] + values[values.size() / 2]);
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    std::printf("  %-10s truth %7.3f  coverage %5.1f %%  median %8.3f  sd %7.3f  (median - truth) / sd %+.3f\n", what,
                truth, 100.0 * covered, median, sd, (median - truth) / sd);
    EXPECT_GE(covered, 0.65) << what;
    // Intervals that are too wide are as wrong as ones that are too narrow, hence the upper bound.
    EXPECT_LE(covered, 0.71) << what;
    // For normally distributed estimates the median of 1000 scatters by about 0.04 sd, so 0.1 sd
    // leaves room for chance but not for a marked bias.
    EXPECT_LE(std::fabs(median - truth), 0.1 * sd) << what;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Case {
    const char* name;
    double peak;
    bool loadGiven;
};

class FitCoverage : public ::testing::TestWithParam<Case> {};

TEST_P(FitCoverage, IntervalsHoldTheTruthAsOftenAsTheyClaim)
{
    const Case c = GetParam();
    Truth truth;
    truth.peak = c.peak;
    std::printf("%s: %d data sets\n", c.name, dataSets);
    // Every case uses seeds 1000 to 1999, so the cases with and without a given load simulate with
    // the same settings at equal peak and differ only in the fit.
    const Study study = runStudy(truth, c.loadGiven, 1000);
    // A load that was given is not an estimate, so its interval has no coverage to judge.
    if (!c.loadGiven)
        expectHonest("load", study.load, truth.load);
    expectHonest("peak", study.peak, truth.peak);
    expectHonest("background", study.background, truth.background);
}

INSTANTIATE_TEST_SUITE_P(ClassExperiment, FitCoverage,
                         ::testing::Values(Case{"peak500", 500.0, false}, Case{"peak80", 80.0, false},
                                           Case{"peak500_loadGiven", 500.0, true},
                                           Case{"peak80_loadGiven", 80.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkora
