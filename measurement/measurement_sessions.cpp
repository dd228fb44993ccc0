// The last steps of reading, the same for every format: a logger's file is cut
// into sessions where its time jumps, one session is taken, its timestamps are
// counted from the end of loading, and its rows become intervals.

#include "measurement/logged_rows.h"

#include "measurement/measurement_error.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// A time that runs on by more than this, and more than five of the file's
// steps, starts a new session where each row counts its own span: the
// shortest pause in which a new sample could be loaded.
constexpr double sessionGapSeconds = 600.0;

bool rowsCountOwnSpan(const IntervalRules& rules)
{
    return rules.times == TimeReading::spanBefore || rules.times == TimeReading::minuteFrom;
}

struct Range {
    std::size_t begin, end; // rows [begin, end)
};

// Sessions of rows whose timestamps neither run back nor jump far ahead.
std::vector<Range> sessionsOf(const std::vector<MeasuredRow>& rows, const IntervalRules& rules)
{
    std::vector<double> times;
    times.reserve(rows.size());
    for (const MeasuredRow& row : rows)
        times.push_back(row.start);
    const double gap = std::max(sessionGapSeconds, 5.0 * medianStep(times));
    const bool ownSpan = rowsCountOwnSpan(rules);
    std::vector<Range> sessions;
    std::size_t begin = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double step = rows[i].start - rows[i - 1].start;
        if (step < 0.0 || ((ownSpan || rows[i].newSession) && step > gap)) {
            sessions.push_back({begin, i});
            begin = i;
        }
    }
    sessions.push_back({begin, rows.size()});
    return sessions;
}

// The rows' timestamps as minutes after the given end of loading, as the time column has always counted them.
void countFrom(std::vector<MeasuredRow>& rows, double endStamp, bool startsAndEnds)
{
    for (MeasuredRow& row : rows) {
        row.start = (row.start - endStamp) / 60.0;
        if (startsAndEnds)
            row.end = (row.end - endStamp) / 60.0;
    }
}

std::vector<MeasuredRow> countedFrom(const std::vector<MeasuredRow>& rows, Range range, double endStamp,
                                     bool startsAndEnds)
{
    std::vector<MeasuredRow> out(rows.begin() + static_cast<std::ptrdiff_t>(range.begin),
                                 rows.begin() + static_cast<std::ptrdiff_t>(range.end));
    countFrom(out, endStamp, startsAndEnds);
    return out;
}

MeasurementSession describe(const LoggedRows& logged, Range range, std::size_t number)
{
    // Counted from a day before the session's first time, so that every interval lies after it.
    const double from = logged.rows[range.begin].start - secondsPerDay;
    const RowsAsIntervals read =
        intervalsOfRows(countedFrom(logged.rows, range, from, logged.rules.times == TimeReading::startsAndEnds),
                        logged.rules);
    MeasurementSession s;
    s.number = number;
    // The lines it spans in the file: rows put back in time order may stand anywhere in it.
    s.firstLine = logged.rows[range.begin].line;
    s.lastLine = s.firstLine;
    for (std::size_t i = range.begin; i < range.end; ++i) {
        s.firstLine = std::min<std::size_t>(s.firstLine, logged.rows[i].line);
        s.lastLine = std::max<std::size_t>(s.lastLine, logged.rows[i].line);
    }
    s.start = timestampText(logged.rows[range.begin].start);
    s.intervals = read.intervals.size();
    if (!read.intervals.empty())
        s.minutes = read.intervals.back().endMinutes - read.intervals.front().startMinutes;
    for (const CountInterval& interval : read.intervals)
        s.counts += interval.counts;
    return s;
}

// More steps back than this share of all are rows out of order, not sessions.
constexpr double unorderedShare = 0.1;

// The first few sessions, for a message of one line; the choice lists them all.
std::string sessionsInShort(const std::vector<MeasurementSession>& sessions)
{
    constexpr std::size_t named = 5;
    std::string text;
    for (const MeasurementSession& s : sessions) {
        if (s.number > named) {
            text += "; " + say(Text::sessionsMore, sessions.size() - named);
            break;
        }
        text += (s.number > 1 ? "; " : "") +
                say(Text::sessionShort, {{"number", std::to_string(s.number)},
                                         {"start", s.start},
                                         {"minutes", numberText(s.minutes, 0)},
                                         {"counts", numberText(s.counts)},
                                         {"first", std::to_string(s.firstLine)},
                                         {"last", std::to_string(s.lastLine)}});
    }
    return text;
}

[[noreturn]] void askForSession(std::vector<MeasurementSession> sessions, const std::string& why)
{
    const std::string message = say(Text::sessionAskChoice, {{"why", why}, {"sessions", sessionsInShort(sessions)}});
    throw MeasurementError(0, 0, "", message, MeasurementNeed::session).withSessions(std::move(sessions));
}

// The session that is read: the one chosen, else the only one, else the only one long enough.
Range chooseSession(const LoggedRows& logged, const std::vector<Range>& ranges,
                    const MeasurementReadOptions& options, MeasurementReading& reading)
{
    if (ranges.size() == 1 && (!options.session || *options.session == 1))
        return ranges.front();
    std::vector<MeasurementSession> sessions;
    for (std::size_t k = 0; k < ranges.size(); ++k)
        sessions.push_back(describe(logged, ranges[k], k + 1));
    std::size_t taken = 0;
    const char mark = decimalMark(textLanguage());
    if (options.session) {
        if (*options.session < 1 || *options.session > ranges.size())
            askForSession(std::move(sessions), say(Text::sessionNoSuch, {{"session", std::to_string(*options.session)},
                                                                         {"sessions", std::to_string(ranges.size())}}));
        taken = *options.session;
        reading.notes.push_back(say(Text::noteSessionChosen, {{"number", std::to_string(taken)},
                                                              {"sessions", std::to_string(ranges.size())},
                                                              {"session", sessionText(sessions[taken - 1], mark)}}));
    } else {
        std::vector<std::size_t> longEnough;
        for (const MeasurementSession& s : sessions)
            if (s.intervals >= sessionMinIntervals)
                longEnough.push_back(s.number);
        if (longEnough.size() != 1)
            askForSession(std::move(sessions), say(Text::sessionSeveral, {{"sessions", std::to_string(ranges.size())}}));
        taken = longEnough.front();
        std::string others;
        for (const MeasurementSession& s : sessions)
            if (s.number != taken)
                others += (others.empty() ? "" : "; ") + sessionText(s, mark);
        reading.notes.push_back(say(Text::noteSessionOnlyLong, {{"sessions", std::to_string(ranges.size())},
                                                                {"number", std::to_string(taken)},
                                                                {"session", sessionText(sessions[taken - 1], mark)},
                                                                {"others", others}}));
    }
    reading.sessions = std::move(sessions);
    reading.sessionTaken = taken;
    reading.sessionGiven = options.session.has_value();
    return ranges[taken - 1];
}

// The end of loading in seconds since 1970; a clock time on the day of the session's first time, or the day before.
double endStampFor(const LoadingEnd& end, double firstStamp)
{
    if (!end.timeOfDay)
        return end.seconds;
    double stamp = std::floor(firstStamp / secondsPerDay) * secondsPerDay + end.seconds;
    if (firstStamp - stamp < -secondsPerDay / 2)
        stamp -= secondsPerDay;
    return stamp;
}

// An end of loading after the last count, or a day or more before the
// first, is refused: a mistyped date, or a UTC offset on one side only, which
// the message names. One after the first count is a logger that ran before
// the sample came (its rows before the end are left out, and said), unless
// an offset on one side only explains it. Where only one side has an offset,
// the note says how it was read.
std::string checkLoadingEnd(const LoadingEnd& end, double endStamp, const MeasuredRow& first, double lastStart,
                            const LoggedRows& logged)
{
    const std::string written = visibleText(logged.timeText(first));
    const auto offset = timestampOffset(written);
    // The offset on one side only: the refusal's advice, and the note of how it was read.
    std::string advice, note;
    if (offset && end.timeOfDay) {
        advice = say(Text::offsetAdviceClock, {{"offset", *offset}});
        note = say(Text::offsetNoteClock, {{"offset", *offset}});
    } else if (offset && !end.offset) {
        advice = say(Text::offsetAdviceStamps, {{"offset", *offset}});
        note = say(Text::offsetNoteStamps, {{"offset", *offset}});
    } else if (!offset && end.offset) {
        advice = say(Text::offsetAdviceEnd, {{"offset", *end.offset}});
        note = say(Text::offsetNoteEnd, {{"offset", *end.offset}});
    }
    const std::string endText = timestampText(endStamp) + (end.offset || offset ? " UTC" : "");
    if (endStamp > first.start + 1e-3 && (endStamp > lastStart || !advice.empty()))
        throw MeasurementError(first.line, logged.stampColumn, logged.stampHeader,
                               say(Text::endAfterFirstStamp,
                                   {{"end", endText}, {"first", "\"" + written + "\""}, {"advice", advice}}));
    if (first.start - endStamp >= secondsPerDay)
        throw MeasurementError(first.line, logged.stampColumn, logged.stampHeader,
                               say(Text::endLongBeforeFirstStamp,
                                   {{"end", endText},
                                    {"hours", numberText(std::floor((first.start - endStamp) / 3600.0))},
                                    {"first", "\"" + written + "\""},
                                    {"advice", advice}}));
    return note;
}


} // namespace

void noteRepeatedStamps(std::size_t twice, std::size_t differing, std::size_t firstDiffering,
                        std::vector<std::string>& notes)
{
    if (twice > 0)
        notes.push_back(say(Text::noteSameStampTwice, twice));
    if (differing > 0)
        notes.push_back(say(Text::noteSameStampDiffering, differing, {{"line", std::to_string(firstDiffering)}}));
}

double medianOfSteps(std::vector<double> steps)
{
    if (steps.empty())
        return 0.0;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

double medianStep(const std::vector<double>& times)
{
    std::vector<double> steps;
    steps.reserve(times.size());
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] > times[i - 1])
            steps.push_back(times[i] - times[i - 1]);
    return medianOfSteps(std::move(steps));
}

std::string sessionText(const MeasurementSession& s, char separator)
{
    return say(Text::sessionLong, s.intervals,
               {{"number", std::to_string(s.number)},
                {"start", s.start},
                {"minutes", fixedText(s.minutes, 0, separator)},
                {"counts", numberText(s.counts)},
                {"first", std::to_string(s.firstLine)},
                {"last", std::to_string(s.lastLine)}});
}

std::string sessionChoiceText(const MeasurementSession& s, char separator)
{
    const std::string& t = s.start; // "2012-10-21 15:48:00"
    const std::string when = t.size() >= 16 ? say(Text::dateAndClock, {{"year", t.substr(0, 4)},
                                                                       {"month", t.substr(5, 2)},
                                                                       {"day", t.substr(8, 2)},
                                                                       {"clock", t.substr(11, 5)}})
                                            : t;
    return say(Text::sessionChoice,
               {{"number", std::to_string(s.number)}, {"start", when}, {"minutes", fixedText(s.minutes, 0, separator)}});
}

CountedRows countRows(LoggedRows logged, const MeasurementReadOptions& options)
{
    MeasurementReading& reading = logged.reading;
    std::vector<MeasuredRow> rows = std::move(logged.rows);
    const bool startsAndEnds = logged.rules.times == TimeReading::startsAndEnds;
    Range range{0, rows.size()};
    // A logger's rows out of the order of their timestamps (exported, merged or sorted by another
    // column) are put back in time order, never left out. A few steps back are a counter's new
    // sessions (its clock set back), which are listed instead.
    std::size_t stepsBack = 0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        stepsBack += rows[i].start < rows[i - 1].start ? 1 : 0;
    if (logged.stampTimes && !reading.program.empty() && stepsBack > 0 &&
        static_cast<double>(stepsBack) > unorderedShare * static_cast<double>(rows.size() - 1)) {
        std::stable_sort(rows.begin(), rows.end(), [](const MeasuredRow& a, const MeasuredRow& b) { return a.start < b.start; });
        reading.notes.push_back(say(Text::noteRowsSorted, {{"steps", std::to_string(stepsBack)}}));
    }
    if (logged.stampTimes) {
        // A reading fetched twice has one timestamp twice: the first is kept (in place, no second copy).
        leaveOutRepeatedStamps(rows, [](const MeasuredRow& r) { return r.start; },
                               [](const MeasuredRow& r) { return std::optional<double>(r.value); }, reading.notes);
        logged.rows = std::move(rows);
        range = chooseSession(logged, sessionsOf(logged.rows, logged.rules), options, reading);
        const MeasuredRow& first = logged.rows[range.begin];
        if (!options.loadingEnded)
            throw MeasurementError(first.line, logged.stampColumn, logged.stampHeader,
                                   say(Text::readerStampNeedsEnd,
                                       {{"value", "\"" + visibleText(logged.timeText(first)) + "\""}}),
                                   MeasurementNeed::loadingEnd);
        const double endStamp = endStampFor(*options.loadingEnded, first.start);
        const std::string offsetNote =
            checkLoadingEnd(*options.loadingEnded, endStamp, first, logged.rows[range.end - 1].start, logged);
        // The chosen session alone, in place: a long log's rows are not copied.
        rows = std::move(logged.rows);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(range.end), rows.end());
        rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(range.begin));
        countFrom(rows, endStamp, startsAndEnds);
        reading.notes.push_back(say(Text::noteStampsFromEnd));
        if (!offsetNote.empty())
            reading.notes.push_back(offsetNote);
    } else if (options.session && *options.session != 1) {
        // A session asked for where there are none is said, not passed over.
        throw MeasurementError(0, 0, "", say(Text::sessionNoneWithoutStamps,
                                             {{"session", std::to_string(*options.session)}}));
    }
    return {std::move(rows), std::move(logged.rules), logged.headerLine, std::move(logged.reading),
            std::move(logged.columnsUsed)};
}

Measurement measurementOf(CountedRows counted)
{
    RowsAsIntervals read = intervalsOfRows(counted.rows, counted.rules);
    std::vector<MeasuredRow>().swap(counted.rows); // the rows are done with before the notes
    if (read.intervals.empty())
        throw MeasurementError(counted.headerLine, 0, "",
                               read.beforeLoadingEndRows > 0 ? say(Text::readerAllBeforeLoadingEnd)
                                                             : say(Text::readerNoCount));
    std::vector<std::string>& notes = counted.reading.notes;
    if (read.beforeLoadingEndRows > 0)
        notes.push_back(say(Text::noteBeforeLoadingEnd, read.beforeLoadingEndRows));
    if (read.emptyRows > 0)
        notes.push_back(say(Text::noteEmptyRows, read.emptyRows));
    if (read.bridgedReadings > 0)
        notes.push_back(say(Text::noteBridgedReadings, read.bridgedReadings));
    if (read.gapsKept > 0)
        notes.push_back(say(Text::noteGapsKept, read.gapsKept, {{"step", numberText(read.regularStep)}}));
    if (read.overlappingRows > 0)
        notes.push_back(say(Text::noteOverlappingRows, read.overlappingRows));
    if (!read.resetLines.empty()) {
        std::string where;
        for (std::size_t k = 0; k < read.resetLines.size() && k < 5; ++k)
            where += (k ? ", " : "") + std::to_string(read.resetLines[k]);
        if (read.resetLines.size() > 5)
            where += ", …";
        notes.push_back(say(Text::noteCounterRestarted, {{"lines", where}}));
    }
    return {std::move(read.intervals), std::move(counted.columnsUsed), std::move(counted.reading)};
}

} // namespace velkora
