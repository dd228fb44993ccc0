#pragma once
// A long log made short for the fit: neighbouring intervals merged into
// intervals no longer than the chain's shape allows.
//
// The chain's rate changes no faster than its shortest half-life (Po-218,
// 3.05 min, a decay constant k of 0.23/min) allows, and ever more slowly as
// the sample ages. Counting in intervals of width h over a rate with decay
// constant k loses about (k h)^2 / 12 of what the counts tell about that
// rate: for Po-218 and h = 15 s, 0.03 %. So a log of seconds is fitted in
// intervals of 15 s for its first quarter of an hour and of t/60 at t
// minutes after loading, which loses no more (by an hour only Pb-214's and
// Bi-214's 27 and 20 min are left, and then the background): a day of
// one-second rows becomes about 280 intervals, and the fit's cost no longer
// grows with the rows.
//
// Intervals merge only where they join without a gap and the log is long
// (more than mergeFrom intervals): a class's own recording is fitted as it
// was entered. Counts and live times add up, so a merged interval holds
// exactly the counts of its parts.

#include "measurement/count_interval.h"

#include <cstddef>

namespace velkora {

struct MergedIntervals {
    static constexpr std::size_t mergeFrom = 600;
    static constexpr double shortestMinutes = 0.25;
    static constexpr double shareOfAge = 1.0 / 60.0;

    // The longest merged interval that begins at this time after loading.
    static double longestFrom(double startMinutes);
};

// The series as the fit takes it; the same series where it is short or cannot merge.
CountSeries mergedForFit(const CountSeries& data);

} // namespace velkora
