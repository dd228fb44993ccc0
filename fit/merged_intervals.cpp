/*
 * One greedy pass: each merged bin starts at the first interval not yet taken and absorbs its
 * successors until a gap, an overlap or the length limit at its start stops it.
 */
#include "fit/merged_intervals.h"

#include <algorithm>
#include <cmath>

namespace velkora {

double MergedIntervals::longestFrom(double startMinutes)
{
    return std::max(shortestMinutes, startMinutes * shareOfAge);
}

CountSeries mergedForFit(const CountSeries& data)
{
    if (data.size() <= MergedIntervals::mergeFrom)
        return data;
    CountSeries merged;
    merged.reserve(data.size() / 8 + 1);
    // Times are read from text: two intervals join where their times agree to a millisecond.
    constexpr double joinMinutes = 1e-3 / 60.0;
    std::size_t i = 0;
    while (i < data.size()) {
        CountInterval bin = data[i];
        // Shares are weighted by length: 1 min at 0.9 and 3 min at 0.5 give 2.4 / 4 = 0.6.
        double liveMinutes = bin.liveShare * bin.minutes();
        const double longest = MergedIntervals::longestFrom(bin.startMinutes);
        std::size_t j = i + 1;
        for (; j < data.size(); ++j) {
            const CountInterval& next = data[j];
            if (std::fabs(next.startMinutes - bin.endMinutes) > joinMinutes ||
                next.endMinutes - bin.startMinutes > longest + joinMinutes)
                break;
            bin.endMinutes = next.endMinutes;
            bin.counts += next.counts;
            bin.lastLine = next.lastLine;
            liveMinutes += next.liveShare * next.minutes();
        }
        // An unmerged interval keeps its share unrounded; tiny overlaps within the tolerance could
        // otherwise push a merged share above 1.
        bin.liveShare = j == i + 1 ? bin.liveShare : std::min(1.0, liveMinutes / bin.minutes());
        merged.push_back(bin);
        // At least i + 1, so an interval already over the limit passes through alone.
        i = j;
    }
    return merged;
}

} // namespace velkora
