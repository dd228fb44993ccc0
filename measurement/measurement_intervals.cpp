#include "measurement/measurement_intervals.h"

#include "measurement/logged_rows.h"

#include "measurement/measurement_error.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace velkora {

namespace {

// Tolerance for times that should meet: a millionth of a minute.
constexpr double timeTolerance = 1e-6;

// Rounding to six decimals keeps floating-point residue out of messages: 0.1 + 0.2 is shown as
// 0.3.
std::string minutesText(double minutes) { return numberText(std::round(minutes * 1e6) / 1e6) + " min"; }

// An interval not yet checked. Where isRate is set, counts still holds the rate, and add() works
// out the counts from the length.
struct Candidate {
    std::size_t line;
    double start, end;
    double counts;
    bool isRate;
    std::optional<double> liveMinutes;
};

class Checker {
public:
    explicit Checker(const IntervalRules& rules) : rules_(rules) {}

    [[noreturn]] void failTime(std::size_t line, const std::string& message) const
    {
        throw MeasurementError(line, rules_.timeColumn, rules_.timeHeader, message);
    }

    enum class Added { yes, overlapping, beforeLoadingEnd };

    // Checks the interval and appends it, or says why it is left out: it began
    // before the end of loading (it was counted before the sample was there),
    // or it overlaps the one before where overlaps may be left out.
    Added add(CountSeries& series, const Candidate& c, bool leaveOutOverlaps) const
    {
        if (!(c.end > c.start))
            failTime(c.line, say(Text::intervalBackwards, {{"start", minutesText(c.start)}, {"end", minutesText(c.end)}}));
        if (c.start < -timeTolerance)
            return Added::beforeLoadingEnd;
        if (!series.empty() && c.start < series.back().endMinutes - timeTolerance) {
            if (leaveOutOverlaps)
                return Added::overlapping;
            failTime(c.line, say(Text::intervalOverlaps, {{"start", minutesText(c.start)},
                                                          {"end", minutesText(series.back().endMinutes)}}));
        }
        CountInterval interval{std::max(c.start, 0.0), c.end, c.counts};
        interval.firstLine = interval.lastLine = static_cast<std::uint32_t>(c.line);
        // A logger's CPM read as a minute's count must be one.
        if (!c.isRate && c.counts != std::floor(c.counts))
            throw MeasurementError(c.line, rules_.valueColumn, rules_.valueHeader,
                                   say(Text::readerNotWholeCounts, {{"value", numberText(c.counts)}}));
        // Counts, or a rate times a time, beyond what can be counted: no counter's, and no number to fit.
        const double counts = c.isRate ? c.counts * (c.end - c.start) / rules_.minutesPerRateUnit : c.counts;
        if (!(counts <= maxIntervalCounts))
            throw MeasurementError(c.line, rules_.valueColumn, rules_.valueHeader,
                                   say(Text::intervalCountsBeyondCounting,
                                       {{"counts", numberText(counts)}, {"most", numberText(maxIntervalCounts)}}));
        if (c.isRate) {
            const double whole = std::round(counts);
            if (std::fabs(counts - whole) > 1e-6 * std::max(1.0, whole))
                throw MeasurementError(c.line, rules_.valueColumn, rules_.valueHeader,
                                       say(Text::intervalRateNotWhole, {{"rate", numberText(c.counts)},
                                                                        {"length", minutesText(c.end - c.start)},
                                                                        {"counts", numberText(counts)}}));
            interval.counts = whole;
        }
        if (c.liveMinutes) {
            const double length = c.end - c.start;
            if (!(*c.liveMinutes > 0.0) || *c.liveMinutes > length * (1.0 + 1e-9))
                throw MeasurementError(c.line, rules_.liveColumn, rules_.liveHeader,
                                       say(Text::intervalLiveTimeOutside, {{"live", minutesText(*c.liveMinutes)},
                                                                           {"length", minutesText(length)}}));
            interval.liveShare = std::min(1.0, *c.liveMinutes / length);
        }
        series.push_back(interval);
        return Added::yes;
    }

private:
    // A reference: the rules have to outlive the checker.
    const IntervalRules& rules_;
};

} // namespace

RowsAsIntervals intervalsOfRows(const std::vector<MeasuredRow>& rows, const IntervalRules& rules)
{
    RowsAsIntervals out;
    const Checker check(rules);
    const std::size_t n = rows.size();
    if (n == 0)
        throw MeasurementError(0, 0, "", say(Text::readerNoCount));
    const bool isRate = rules.values == ValueReading::rate;

    if (rules.values == ValueReading::cumulative) {
        // A counter's readings: the counts between two readings are their difference.
        if (n < 2)
            throw MeasurementError(rows.front().line, 0, "", say(Text::intervalOneReading));
        out.intervals.reserve(n - 1); // a row an interval at most: no doubling of a long log's list
        // An empty reading loses nothing: the counts from the reading before it to the one after
        // are one interval across both steps.
        std::optional<std::size_t> last; // the last row with a reading
        for (std::size_t i = 0; i < n; ++i) {
            const MeasuredRow& b = rows[i];
            if (!b.value) {
                ++out.emptyRows;
                continue;
            }
            if (!last) {
                last = i;
                continue;
            }
            const std::size_t before = *last;
            const MeasuredRow& a = rows[before];
            last = i;
            if (b.newSession || *b.value < *a.value) {
                out.resetLines.push_back(b.line);
                continue;
            }
            out.bridgedReadings += i - before - 1;
            if (check.add(out.intervals, {b.line, a.start, b.start, *b.value - *a.value, false, std::nullopt}, false) ==
                Checker::Added::beforeLoadingEnd)
                ++out.beforeLoadingEndRows;
        }
        return out;
    }

    if ((rules.times == TimeReading::starts || rules.times == TimeReading::ends) && n < 2)
        throw MeasurementError(rows.front().line, 0, "",
                               rules.times == TimeReading::starts
                                   ? say(Text::intervalOneStart)
                                   : say(Text::intervalOneTime));
    // One time per row of a regular step: a missing row is a gap, not a longer interval.
    double step = 0.0;
    if (rules.times == TimeReading::starts || rules.times == TimeReading::ends) {
        std::vector<double> steps; // forward only, as medianStep takes them; one list, not a copy of the times too
        steps.reserve(n - 1);
        for (std::size_t i = 1; i < n; ++i)
            if (rows[i].start > rows[i - 1].start)
                steps.push_back(rows[i].start - rows[i - 1].start);
        const double median = medianOfSteps(std::move(steps));
        std::size_t regular = 0;
        for (std::size_t i = 1; i < n; ++i)
            regular +=
                std::fabs(rows[i].start - rows[i - 1].start - median) <= RegularSteps::tolerance * median ? 1 : 0;
        if (median > 0.0 && regular >= RegularSteps::atLeast &&
            static_cast<double>(regular) >= RegularSteps::share * static_cast<double>(n - 1))
            step = median;
    }
    out.intervals.reserve(n); // after the steps are given back: the two are not held at once
    const auto isGap = [&](double from, double to) { return step > 0.0 && to - from > RegularSteps::gapFrom * step; };
    for (std::size_t i = 0; i < n; ++i) {
        const MeasuredRow& row = rows[i];
        double start = 0.0, end = 0.0;
        switch (rules.times) {
        case TimeReading::startsAndEnds:
            start = row.start;
            end = row.end;
            break;
        case TimeReading::starts:
            start = row.start;
            end = i + 1 < n ? rows[i + 1].start : row.start + (step > 0.0 ? step : row.start - rows[i - 1].start);
            if (i + 1 < n && isGap(start, end)) {
                end = start + step;
                ++out.gapsKept;
            }
            break;
        case TimeReading::ends:
            end = row.start;
            start = i > 0 ? rows[i - 1].start : row.start - (step > 0.0 ? step : rows[1].start - row.start);
            if (i > 0 && isGap(start, end)) {
                start = end - step;
                ++out.gapsKept;
            }
            break;
        case TimeReading::spanBefore:
            start = row.start - row.minutes;
            end = row.start;
            break;
        case TimeReading::minuteFrom:
            start = row.start;
            end = row.start + row.minutes;
            break;
        }
        if (!row.value) {
            ++out.emptyRows;
            continue;
        }
        const bool overlapsLeftOut = rules.times == TimeReading::spanBefore;
        switch (check.add(out.intervals, {row.line, start, end, *row.value, isRate, row.liveMinutes}, overlapsLeftOut)) {
        case Checker::Added::overlapping: ++out.overlappingRows; break;
        case Checker::Added::beforeLoadingEnd: ++out.beforeLoadingEndRows; break;
        case Checker::Added::yes: break;
        }
    }
    out.regularStep = out.gapsKept > 0 ? step : 0.0;
    return out;
}

} // namespace velkora
