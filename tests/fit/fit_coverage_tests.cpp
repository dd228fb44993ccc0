// The fits' 68 % intervals, checked on many seeded data sets of a class's
// experiment. Each interval must hold the truth in 65 to 71 % of the sets,
// and the median of each estimate must lie within a tenth of the estimates'
// own standard deviation from the truth. An interval that runs into
// saturation holds the truth where the truth lies above its lower end.
//
// Where the truth lies at a bound of what the data can tell (a loading so
// long that the chain is saturated, a Po-218 activity or a delay that the
// counts often cannot tell from 0), estimates pile up at the bound and the
// intervals reach it: those intervals are one-sided, and one-sided at the
// two-sided threshold they hold the truth more often than 68 % (about 84 %
// where always one-sided), and the medians lean away from the bound. There
// the intervals must still hold the truth in at least 65 % of the sets (they
// never claim more than they know); the coverage and the median's error are
// printed.
//
// The cases: a balloon's loading of Po-218 (20 minutes, counted for two
// hours, as before), longer collections counted for three hours (60, 120 and
// 400 minutes), a delay of 3 minutes before counting, given and fitted, and a
// filter's supply of all three members (1 : 0.6 : 0.45 for 60 minutes, 2
// minutes before counting) fitted with the model of all three. Then the
// comparison of the models: at the 5 % level it must reject Po-218 alone in
// 2.5 to 7.5 % of sets that hold Po-218 alone.

#include "fit/chain_fit.h"
#include "fit/load_profile.h"
#include "fit/members_fit.h"
#include "fit/merged_intervals.h"
#include "fit/model_comparison.h"
#include "practice/synthetic_counts.h"
#include "statistics/chi_square_tail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <thread>
#include <vector>

namespace velkora {
namespace {

// Runs `work(i)` for i = 0 .. count - 1 on up to four threads.
void inParallel(int count, const std::function<void(int)>& work)
{
    const int threads = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int i = t; i < count; i += threads)
                work(i);
        });
    for (auto& t : pool)
        t.join();
}

// regular: 65-71 % and a median near the truth. atABound: at least 65 %.
// traded: where the loading time and the delay trade off along a valley of
// the likelihood, the others' intervals within 65-75 %.
enum class Truth { regular, atABound, traded };

void expectHonest(const char* what, const std::vector<Estimate>& estimates, double truth,
                  Truth where = Truth::regular)
{
    const double covered =
        static_cast<double>(std::count_if(estimates.begin(), estimates.end(), [truth](const Estimate& e) {
            return e.low <= truth && truth <= e.high;
        })) /
        static_cast<double>(estimates.size());
    std::vector<double> values;
    for (const Estimate& e : estimates)
        values.push_back(e.value);
    std::sort(values.begin(), values.end());
    const double median = 0.5 * (values[values.size() / 2 - 1] + values[values.size() / 2]);
    const double mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    const double atBound =
        static_cast<double>(std::count_if(estimates.begin(), estimates.end(),
                                          [](const Estimate& e) { return e.lowAtBound || e.highAtBound; })) /
        static_cast<double>(estimates.size());
    const char* kind = where == Truth::atABound ? "  (at a bound)" : where == Truth::traded ? "  (traded)" : "";
    if (std::isfinite(sd))
        std::printf("  %-10s truth %8.3f  coverage %5.1f %%  median %8.3f  sd %7.3f  (median - truth) / sd %+.3f  "
                    "reaching a bound %5.1f %%%s\n",
                    what, truth, 100.0 * covered, median, sd, (median - truth) / sd, 100.0 * atBound, kind);
    else
        std::printf("  %-10s truth %8.3f  coverage %5.1f %%  median %8.3f  (saturated estimates: no sd)\n", what,
                    truth, 100.0 * covered, median);
    EXPECT_GE(covered, 0.65) << what;
    if (where == Truth::traded) {
        EXPECT_LE(covered, 0.75) << what;
    }
    if (where == Truth::regular) {
        EXPECT_LE(covered, 0.71) << what;
        EXPECT_LE(std::fabs(median - truth), 0.1 * sd) << what;
    }
}

// ---- Po-218 alone ----

struct PoCase {
    const char* name;
    double load;
    double total;
    double peak;
    double delay;
    bool loadGiven;
    bool delayFitted;
    Truth loadTruth;   // atABound where the chain is near saturation
    Truth othersTruth; // atABound where the loading time's bound distorts the others too
    Truth delayTruth;  // atABound where a delay of 3 min is often indistinguishable from 0
    int dataSets = 1000;
};

class PoCoverage : public ::testing::TestWithParam<PoCase> {};

TEST_P(PoCoverage, IntervalsHoldTheTruthAsOftenAsTheyClaim)
{
    const PoCase c = GetParam();
    const int dataSets = c.dataSets;
    std::vector<Estimate> load(dataSets), delay(dataSets), peak(dataSets), background(dataSets);
    inParallel(dataSets, [&](int i) {
        SyntheticCountsSettings s;
        s.loadMinutes = c.load;
        s.totalMinutes = c.total;
        s.peakCpm = c.peak;
        s.backgroundCpm = 15.0;
        s.delayMinutes = c.delay;
        s.seed = 1000 + static_cast<std::uint64_t>(i);
        ChainFitSettings f;
        f.pointMinutes = 30.0;
        if (c.loadGiven)
            f.loadMinutes = c.load;
        f.delayMinutes = c.delay;
        f.fitDelay = c.delayFitted;
        const ChainFit fit = fitChain(syntheticCounts(s), f);
        const auto k = static_cast<std::size_t>(i);
        load[k] = fit.loadMinutes;
        delay[k] = fit.delayMinutes;
        peak[k] = fit.peakCpm;
        background[k] = fit.backgroundCpm;
    });
    std::printf("%s: %d data sets\n", c.name, dataSets);
    if (!c.loadGiven)
        expectHonest("load", load, c.load, c.loadTruth);
    if (c.delayFitted)
        expectHonest("delay", delay, c.delay, c.delayTruth);
    expectHonest("peak", peak, c.peak, c.othersTruth);
    expectHonest("background", background, 15.0, c.othersTruth);
}

INSTANTIATE_TEST_SUITE_P(
    ClassExperiment, PoCoverage,
    ::testing::Values(
        PoCase{"peak500", 20.0, 120.0, 500.0, 0.0, false, false, Truth::regular, Truth::regular, Truth::regular},
        PoCase{"peak80", 20.0, 120.0, 80.0, 0.0, false, false, Truth::regular, Truth::regular, Truth::regular},
        PoCase{"peak500_loadGiven", 20.0, 120.0, 500.0, 0.0, true, false, Truth::regular, Truth::regular,
               Truth::regular},
        PoCase{"peak80_loadGiven", 20.0, 120.0, 80.0, 0.0, true, false, Truth::regular, Truth::regular,
               Truth::regular},
        PoCase{"load60", 60.0, 180.0, 500.0, 0.0, false, false, Truth::regular, Truth::regular, Truth::regular},
        PoCase{"load120", 120.0, 180.0, 500.0, 0.0, false, false, Truth::atABound, Truth::regular, Truth::regular},
        PoCase{"load400", 400.0, 180.0, 500.0, 0.0, false, false, Truth::atABound, Truth::atABound, Truth::regular},
        PoCase{"load30_delay3_given", 30.0, 180.0, 500.0, 3.0, false, false, Truth::regular, Truth::regular,
               Truth::regular},
        PoCase{"load30_delay3_fitted", 30.0, 180.0, 500.0, 3.0, false, true, Truth::regular, Truth::regular,
               Truth::atABound},
        // Where the loading time and the delay trade off: a saturated sample
        // carried for 10 minutes, and a short loading carried as long. Their
        // estimates pile up at the ends of the valley (a delay of 0 or 30
        // min, a loading of 1 min or saturation), so their intervals reach
        // those ends and hold the truth more often; the peak's and the
        // background's must hold it as they claim, or more often where the
        // truth itself lies at a bound (saturation).
        PoCase{"saturated_delay10_fitted", 600.0, 120.0, 500.0, 10.0, false, true, Truth::atABound, Truth::atABound,
               Truth::atABound, 400},
        PoCase{"load20_delay10_fitted", 20.0, 120.0, 500.0, 10.0, false, true, Truth::atABound, Truth::traded,
               Truth::atABound, 400},
        // Ten minutes of counts hardly tell the sample's part from the
        // background's or the loading time: the intervals reach a bound in
        // most sets.
        PoCase{"load20_ten_minutes", 20.0, 10.0, 500.0, 0.0, false, false, Truth::atABound, Truth::atABound,
               Truth::regular, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- All three members ----

struct MembersCase {
    const char* name;
    double peak;
    // atABound where Po-218, seen only through its daughters, is often indistinguishable from 0
    // (at the weak sample, so that the others lean with it).
    Truth po, others;
};

class MembersCoverage : public ::testing::TestWithParam<MembersCase> {};

TEST_P(MembersCoverage, IntervalsHoldTheTruthAsOftenAsTheyClaim)
{
    const MembersCase c = GetParam();
    constexpr int dataSets = 1000;
    SyntheticCountsSettings s;
    s.loadMinutes = 60.0;
    s.delayMinutes = 2.0;
    s.totalMinutes = 180.0;
    s.peakCpm = c.peak;
    s.backgroundCpm = 15.0;
    s.supply = {1.0, 0.6, 0.45};
    // The truth: the fit of the counts without noise, which recovers the
    // activities to a thousandth (MembersFit's own tests).
    const MembersFit truth = fitMembers(expectedSyntheticCounts(s), {});
    std::vector<std::vector<Estimate>> activity(3, std::vector<Estimate>(dataSets));
    std::vector<Estimate> background(dataSets);
    inParallel(dataSets, [&](int i) {
        SyntheticCountsSettings own = s;
        own.seed = 5000 + static_cast<std::uint64_t>(i);
        const MembersFit fit = fitMembers(syntheticCounts(own), {});
        for (std::size_t m = 0; m < 3; ++m)
            activity[m][static_cast<std::size_t>(i)] = fit.activitiesCpm[m];
        background[static_cast<std::size_t>(i)] = fit.backgroundCpm;
    });
    std::printf("%s: %d data sets\n", c.name, dataSets);
    const char* names[3] = {"Po-218", "Pb-214", "Bi-214"};
    for (std::size_t m = 0; m < 3; ++m)
        expectHonest(names[m], activity[m], truth.activitiesCpm[m].value, m == 0 ? c.po : c.others);
    expectHonest("background", background, 15.0, c.others);
}

INSTANTIATE_TEST_SUITE_P(Filter, MembersCoverage,
                         ::testing::Values(MembersCase{"peak500", 500.0, Truth::atABound, Truth::regular},
                                           MembersCase{"peak80", 80.0, Truth::atABound, Truth::atABound}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The comparison of the models ----

// How often the comparison rejects Po-218 alone at its level.
double rejectionRate(const SyntheticCountsSettings& s, std::uint64_t firstSeed, int& bootstrapped, int dataSets = 400,
                     bool loadGiven = false)
{
    std::vector<int> rejected(dataSets), viaBootstrap(dataSets);
    inParallel(dataSets, [&](int i) {
        SyntheticCountsSettings own = s;
        own.seed = firstSeed + static_cast<std::uint64_t>(i);
        const CountSeries data = syntheticCounts(own);
        ChainFitSettings f;
        f.delayMinutes = s.delayMinutes;
        f.bootstrapReplicas = 100;
        if (loadGiven)
            f.loadMinutes = s.loadMinutes;
        const ChainFit po = fitChain(data, f);
        const MembersFit all = fitMembers(data, f);
        const ModelComparison c = compareModels(po, all, f);
        rejected[static_cast<std::size_t>(i)] = c.poAloneRejected();
        viaBootstrap[static_cast<std::size_t>(i)] = c.method == ComparisonMethod::bootstrap;
    });
    bootstrapped = std::accumulate(viaBootstrap.begin(), viaBootstrap.end(), 0);
    return std::accumulate(rejected.begin(), rejected.end(), 0) / static_cast<double>(dataSets);
}

TEST(ModelComparison, RejectsPoAloneAsOftenAsItsLevelWhereItHolds)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.totalMinutes = 180.0;
    s.peakCpm = 500.0;
    int bootstrapped = 0;
    const double rate = rejectionRate(s, 20000, bootstrapped);
    std::printf("Po-218 alone: rejected in %.1f %% of 400 sets at the 5 %% level (%d by bootstrap)\n", 100.0 * rate,
                bootstrapped);
    EXPECT_GE(rate, 0.025);
    EXPECT_LE(rate, 0.075);
}

// With the loading time given, Po-218 alone leaves the supplies of Pb-214 and
// Bi-214 at their bound 0: in about half the sets the larger model finds
// nothing better (a ratio of 0), so the chi-square with 2 degrees of freedom
// rejects far too seldom, and the mixture that the bound gives must not.
TEST(ModelComparison, RejectsPoAloneAsOftenAsItsLevelWithTheLoadingTimeGiven)
{
    for (const double load : {20.0, 60.0}) {
        SyntheticCountsSettings s;
        s.loadMinutes = load;
        s.totalMinutes = 180.0;
        s.peakCpm = 500.0;
        int bootstrapped = 0;
        const double rate = rejectionRate(s, 21000, bootstrapped, 1000, true);
        std::printf("Po-218 alone, %.0f min given: rejected in %.1f %% of 1000 sets at the 5 %% level (%d by "
                    "bootstrap)\n",
                    load, 100.0 * rate, bootstrapped);
        EXPECT_GE(rate, 0.025);
        EXPECT_LE(rate, 0.075);
    }
    // And a sample with a little Pb-214 and Bi-214 beside its Po-218 (1 : 0.15 : 0.1) is found more
    // often than by the chi-square with 2 degrees of freedom, on the same sets.
    SyntheticCountsSettings mixed;
    mixed.loadMinutes = 20.0;
    mixed.totalMinutes = 60.0;
    mixed.peakCpm = 150.0;
    mixed.supply = {1.0, 0.15, 0.1};
    constexpr int sets = 400;
    std::vector<int> byMixture(sets), byChiSquare(sets);
    inParallel(sets, [&](int i) {
        SyntheticCountsSettings own = mixed;
        own.seed = 22000 + static_cast<std::uint64_t>(i);
        const CountSeries data = syntheticCounts(own);
        ChainFitSettings f;
        f.loadMinutes = mixed.loadMinutes;
        f.bootstrapReplicas = 100;
        const ModelComparison c = compareModels(fitChain(data, f), fitMembers(data, f), f);
        byMixture[static_cast<std::size_t>(i)] = c.poAloneRejected();
        byChiSquare[static_cast<std::size_t>(i)] = chiSquareUpperTail(2, c.likelihoodRatio) < ModelComparison::level;
    });
    const double mixture = std::accumulate(byMixture.begin(), byMixture.end(), 0) / static_cast<double>(sets);
    const double chiSquare = std::accumulate(byChiSquare.begin(), byChiSquare.end(), 0) / static_cast<double>(sets);
    std::printf("1 : 0.15 : 0.1, 20 min given, peak 150 a minute for an hour: Po-218 alone rejected in %.1f %% of %d sets (%.1f %% by the chi-square "
                "with 2 degrees of freedom)\n",
                100.0 * mixture, sets, 100.0 * chiSquare);
    EXPECT_GE(mixture, chiSquare);
}

TEST(ModelComparison, HowOftenItTellsAFilterOrABiRichSampleFromPoAlone)
{
    // A filter's 1 : 0.6 : 0.45 over an hour leaves amounts that a long
    // loading of Po-218 alone nearly leaves too (Po-218 shows only through
    // its daughters): the comparison can seldom tell. A sample rich in
    // Bi-214, counted soon, is another matter.
    SyntheticCountsSettings filter;
    filter.loadMinutes = 60.0;
    filter.delayMinutes = 2.0;
    filter.totalMinutes = 180.0;
    filter.peakCpm = 500.0;
    filter.supply = {1.0, 0.6, 0.45};
    int bootstrapped = 0;
    const double filterRate = rejectionRate(filter, 30000, bootstrapped);
    std::printf("A filter (1 : 0.6 : 0.45, 60 min, 2 min before counting): Po-218 alone rejected in %.1f %% of 400 "
                "sets (%d by bootstrap)\n",
                100.0 * filterRate, bootstrapped);
    EXPECT_GE(filterRate, 0.025); // no less often than where Po-218 alone holds
    SyntheticCountsSettings rich = filter;
    rich.loadMinutes = 10.0;
    rich.supply = {0.2, 1.0, 1.5};
    const double richRate = rejectionRate(rich, 40000, bootstrapped, 100);
    std::printf("Rich in Bi-214 (0.2 : 1 : 1.5, 10 min, 2 min before counting): rejected in %.1f %% of 100 sets "
                "(%d by bootstrap)\n",
                100.0 * richRate, bootstrapped);
    EXPECT_GT(richRate, 0.9);
}


// A logger's one-second rows fitted as they are and in merged intervals: on
// every set the estimates move by far less than their own intervals (at
// most 12 % of the 68 % half-width, where an interval is cut off by the
// background's bound 0, and 2.5 % in the mean),
// so merging loses nothing the fit can tell.
TEST(MergedIntervals, MoveTheEstimatesByFarLessThanTheirIntervals)
{
    constexpr int dataSets = 40;
    std::vector<std::array<double, 3>> shifts(dataSets);
    inParallel(dataSets, [&](int i) {
        SyntheticCountsSettings s;
        s.loadMinutes = 20.0;
        s.totalMinutes = 60.0;
        s.intervalSeconds = 1.0;
        s.seed = 9000 + static_cast<std::uint64_t>(i);
        const CountSeries rows = syntheticCounts(s);
        ChainFitSettings f;
        f.bootstrapReplicas = 0;
        const ChainFit asRead = fitChain(rows, f);
        const ChainFit merged = fitChain(mergedForFit(rows), f);
        auto shift = [](const Estimate& a, const Estimate& b) {
            return std::fabs(b.value - a.value) / (0.5 * (a.high - a.low));
        };
        shifts[static_cast<std::size_t>(i)] = {shift(asRead.loadMinutes, merged.loadMinutes),
                                               shift(asRead.peakCpm, merged.peakCpm),
                                               shift(asRead.backgroundCpm, merged.backgroundCpm)};
    });
    const char* names[3] = {"load", "peak", "background"};
    for (std::size_t k = 0; k < 3; ++k) {
        double largest = 0.0, sum = 0.0;
        for (const auto& s : shifts) {
            largest = std::max(largest, s[k]);
            sum += s[k];
        }
        std::printf("  %-10s shift / half-width: mean %.4f, largest %.4f over %d sets of 3600 rows\n", names[k],
                    sum / dataSets, largest, dataSets);
        EXPECT_LT(largest, 0.12) << names[k];
        EXPECT_LT(sum / dataSets, 0.025) << names[k];
    }
}


// ---- The search with a fitted delay ----

// The fit's optimum against the best of a fine grid (the loading times of
// the grid, delays 0.1 min apart): the search of a coarse grid and golden
// sections must not stop in a valley beside the deepest one.
TEST(DelayFit, ReachesTheOptimumOfAFineGrid)
{
    struct Case {
        double load, delay, total;
    };
    const std::vector<Case> cases{{20.0, 8.0, 120.0}, {3.0, 3.0, 60.0}, {600.0, 10.0, 120.0}, {20.0, 10.0, 30.0}};
    constexpr int seeds = 6;
    std::vector<double> shortfall(cases.size() * seeds);
    inParallel(static_cast<int>(shortfall.size()), [&](int i) {
        const Case& c = cases[static_cast<std::size_t>(i / seeds)];
        SyntheticCountsSettings s;
        s.loadMinutes = c.load;
        s.delayMinutes = c.delay;
        s.totalMinutes = c.total;
        s.seed = 70 + static_cast<std::uint64_t>(i % seeds);
        const CountSeries data = syntheticCounts(s);
        ChainFitSettings f;
        f.fitDelay = true;
        f.bootstrapReplicas = 0;
        const ChainFit fit = fitChain(data, f);
        const LikelihoodProfile profile(data, std::nullopt);
        double fine = unbounded;
        for (int k = 0; k <= 300; ++k) {
            const double d = 0.1 * k;
            LinearFit previous;
            for (int j = 0; j < gridPoints(); ++j) {
                previous = profile.at(gridLoad(j), d, j > 0 ? &previous : nullptr);
                fine = std::min(fine, previous.nll);
            }
        }
        shortfall[static_cast<std::size_t>(i)] = 2.0 * (fit.nll - fine);
    });
    for (std::size_t i = 0; i < shortfall.size(); ++i) {
        const Case& c = cases[i / seeds];
        std::printf("L %5.1f D %4.1f over %5.1f min, seed %zu: deviance above the fine grid's %+.5f\n", c.load,
                    c.delay, c.total, 70 + i % seeds, shortfall[i]);
        EXPECT_LE(shortfall[i], 1e-3);
    }
}

} // namespace
} // namespace velkora
