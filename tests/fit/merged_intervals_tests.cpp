// A long log fitted in merged intervals: what merges and what does not, and
// that the counts and live times are kept exactly.

#include "fit/merged_intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace velkora {
namespace {

// n rows of `seconds` each from `from` minutes, each with its index as counts.
CountSeries rows(std::size_t n, double seconds, double from = 0.0)
{
    CountSeries series;
    for (std::size_t i = 0; i < n; ++i) {
        const double start = from + static_cast<double>(i) * seconds / 60.0;
        series.push_back({start, start + seconds / 60.0, static_cast<double>(i % 7), 1.0});
    }
    return series;
}

double countsOf(const CountSeries& s)
{
    return std::accumulate(s.begin(), s.end(), 0.0, [](double sum, const CountInterval& c) { return sum + c.counts; });
}

TEST(MergedIntervals, AShortRecordingIsFittedAsItWasEntered)
{
    const CountSeries tenSeconds = rows(MergedIntervals::mergeFrom, 10.0);
    const CountSeries same = mergedForFit(tenSeconds);
    ASSERT_EQ(same.size(), tenSeconds.size());
    for (std::size_t i = 0; i < same.size(); ++i)
        EXPECT_EQ(same[i].endMinutes, tenSeconds[i].endMinutes);
}

TEST(MergedIntervals, SecondsBecomeQuarterMinutesAtFirstAndASixtiethOfTheAgeLater)
{
    const CountSeries seconds = rows(6 * 3600, 1.0); // six hours
    const CountSeries merged = mergedForFit(seconds);
    EXPECT_EQ(countsOf(merged), countsOf(seconds));
    EXPECT_EQ(merged.front().startMinutes, 0.0);
    EXPECT_NEAR(merged.back().endMinutes, 360.0, 1e-9);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const CountInterval& c = merged[i];
        EXPECT_LE(c.minutes(), MergedIntervals::longestFrom(c.startMinutes) + 1e-9) << i;
        if (i + 1 < merged.size()) {
            EXPECT_NEAR(c.endMinutes, merged[i + 1].startMinutes, 1e-9) << i; // no gap made, none closed
        }
        if (c.endMinutes <= 15.0) {
            EXPECT_NEAR(c.minutes(), 0.25, 1e-9) << i;
        }
    }
    // Sixty quarter minutes, then about 60 ln(360 / 15) intervals that grow with the age (a few more,
    // each a whole number of rows).
    EXPECT_NEAR(static_cast<double>(merged.size()), 60.0 + 60.0 * std::log(24.0), 8.0);
}

TEST(MergedIntervals, AGapStaysAGapAndLiveTimesAddUp)
{
    CountSeries log = rows(400, 1.0);
    CountSeries after = rows(400, 1.0, 10.0); // a gap of 10 - 400/60 minutes
    for (CountInterval& c : after)
        c.liveShare = 0.5;
    log.insert(log.end(), after.begin(), after.end());
    const CountSeries merged = mergedForFit(log);
    bool gapKept = false;
    double live = 0.0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (i > 0 && merged[i].startMinutes == 10.0)
            gapKept = merged[i - 1].endMinutes < 7.0;
        live += merged[i].liveShare * merged[i].minutes();
        EXPECT_FALSE(merged[i].startMinutes < 10.0 && merged[i].endMinutes > 10.0 - 1e-9 &&
                     merged[i].startMinutes < 400.0 / 60.0) << i;
    }
    EXPECT_TRUE(gapKept);
    EXPECT_NEAR(live, 400.0 / 60.0 + 0.5 * 400.0 / 60.0, 1e-9);
    EXPECT_EQ(countsOf(merged), countsOf(log));
}

TEST(MergedIntervals, TwoMillionRowsBecomeAFewHundred)
{
    const CountSeries merged = mergedForFit(rows(2'000'000, 1.0));
    EXPECT_LT(merged.size(), 600u);
    EXPECT_NEAR(merged.back().endMinutes, 2'000'000.0 / 60.0, 1e-6);
}

} // namespace
} // namespace velkora
