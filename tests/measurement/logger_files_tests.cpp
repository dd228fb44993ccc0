// The counters' own files: the same counts written as each logger writes
// them are read to the same intervals and fitted alike, and a file of several
// sessions is never fitted as one.

#include "report/fit_report.h"
#include "measurement/measurement_reader.h"
#include "measurement/timestamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velkora {
namespace {

std::string measurementFile(const std::string& name)
{
    std::ifstream in(std::string(VELKORA_MEASUREMENTS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Measurement readWith(const std::string& text, const char* loadingEnded, std::optional<std::size_t> session = {})
{
    MeasurementReadOptions options;
    if (*loadingEnded)
        options.loadingEnded = parseLoadingEnd(loadingEnded);
    options.session = session;
    return readMeasurement(text, options);
}

// The reading's notes, a line each.
std::string notesOf(const Measurement& m)
{
    std::string notes;
    for (const std::string& note : m.reading.notes)
        notes += note + "\n";
    return notes;
}

MeasurementError errorOf(const std::string& text, const char* loadingEnded, std::optional<std::size_t> session = {})
{
    try {
        readWith(text, loadingEnded, session);
    } catch (const MeasurementError& e) {
        return e;
    }
    ADD_FAILURE() << "read without complaint";
    return MeasurementError(0, 0, "", "");
}

TEST(Sessions, AFileOfSeveralIsListedAndNeverFittedAsOne)
{
    const std::string text = measurementFile("gmc_sessions.csv");
    // Listed before the end of loading is known: the pupil chooses first.
    const MeasurementError e = errorOf(text, "");
    EXPECT_EQ(e.need(), MeasurementNeed::session);
    ASSERT_EQ(e.sessions().size(), 3u);
    const struct {
        const char* start;
        std::size_t intervals, firstLine, lastLine;
    } expected[] = {{"2012-10-22 10:05:00", 6, 4, 9}, {"2012-10-20 14:00:00", 45, 10, 54}, {"2012-10-21 15:48:00", 40, 55, 94}};
    for (std::size_t k = 0; k < 3; ++k) {
        const MeasurementSession& s = e.sessions()[k];
        EXPECT_EQ(s.number, k + 1);
        EXPECT_EQ(s.start, expected[k].start);
        EXPECT_EQ(s.intervals, expected[k].intervals);
        EXPECT_EQ(s.firstLine, expected[k].firstLine);
        EXPECT_EQ(s.lastLine, expected[k].lastLine);
        EXPECT_NE(e.message().find(expected[k].start), std::string::npos) << e.message();
    }
    EXPECT_NEAR(e.sessions()[2].minutes, 39 + 37.0 / 60, 1e-9) << "its last row holds 37 seconds";

    // The second, counted from its own day's clock time: the session's first minute begins 5 min after loading.
    const Measurement second = readWith(text, "13:55", 2);
    ASSERT_EQ(second.intervals.size(), 45u);
    EXPECT_NEAR(second.intervals.front().startMinutes, 5.0, 1e-9);
    EXPECT_EQ(second.reading.sessionTaken, 2u);
    EXPECT_EQ(second.reading.sessions.size(), 3u);

    const MeasurementError none = errorOf(text, "13:55", 4);
    EXPECT_EQ(none.need(), MeasurementNeed::session);
    EXPECT_NE(none.message().find("eine Sitzung 4 gibt es nicht"), std::string::npos) << none.message();
    // Chosen, it then wants the end of loading at the session's first row.
    const MeasurementError end = errorOf(text, "", 3);
    EXPECT_EQ(end.need(), MeasurementNeed::loadingEnd);
    EXPECT_EQ(end.line(), 55u);
}

TEST(Sessions, TimesThatJumpBackOrPauseLongSplitAFileAndAResetDoesNot)
{
    // A table of timestamps that jumps back: two sessions of 12 minutes each, neither the only long one.
    std::string table = "Zeit;Impulse\n";
    for (const char* day : {"2026-03-12", "2026-03-11"})
        for (int m = 1; m <= 12; ++m) {
            char row[64];
            std::snprintf(row, sizeof row, "%s 10:%02d:00;%d\n", day, 30 + m, 300 - m);
            table += row;
        }
    const MeasurementError e = errorOf(table, "10:30");
    ASSERT_EQ(e.sessions().size(), 2u);
    EXPECT_EQ(readWith(table, "10:30", 2).intervals.size(), 12u);

    // A counter restarted while its times run on is one measurement with a gap (Rad Pro's empty cpm).
    const Measurement radpro = readWith(measurementFile("radpro.csv"), "10:30");
    EXPECT_TRUE(radpro.reading.sessions.empty());
    EXPECT_EQ(radpro.intervals.size(), 88u);
}

// --- The same minutes written as each program writes them.

// The minutes of a class's run after a loading of 20 min.
std::vector<double> minuteCounts()
{
    std::vector<double> counts;
    for (const CountInterval& interval : readMeasurement(measurementFile("hand_no_header.csv"), [] {
             MeasurementReadOptions options;
             options.columns = {"1", "2"};
             return options;
         }()).intervals)
        counts.push_back(interval.counts);
    return counts;
}

const double loadingEnd = *parseTimestamp("2026-03-12 10:30:00");

std::string stamp(double secondsAfterLoading) { return timestampText(loadingEnd + secondsAfterLoading); }

std::string handTable(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "Beginn (min);Ende (min);Impulse\n";
    for (std::size_t k = 0; k < c.size(); ++k)
        out << k << ';' << k + 1 << ';' << c[k] << '\n';
    return out.str();
}

std::string geigerLogLog(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "#HEADER, 2026-03-12 10:30:01, Logfile newly created as 'klasse.log'\n"
           "#LOGGING with cycle 60.0 sec, and mode 'CPM', using device 'GMC-300E Plus v4.20'\n";
    for (std::size_t k = 0; k < c.size(); ++k) {
        char row[80];
        std::snprintf(row, sizeof row, "%7zu,%s, %.0f\n", k + 1, stamp(60.0 * (k + 1)).c_str(), c[k]);
        out << row;
    }
    return out.str();
}

std::string geigerLogCsv(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "#   Index,            DateTime,      CPM\n#  DEVICE,                    , GMC-800\n"
           "#  ORIGIN,                    , Download from device\n";
    for (std::size_t k = 0; k < c.size(); ++k)
        out << (k ? "  " : "") << k << ", " << stamp(60.0 * (k + 1)) << ", " << c[k] << '\n';
    return out.str();
}

std::string gmcDataViewer(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "GQ Geiger Muller Counter Data Logger\r\nDate Time,mR/h,CPM,";
    for (int s = 1; s <= 60; ++s)
        out << '#' << s << ',';
    out << "\r\n\r\n";
    for (std::size_t k = 0; k < c.size(); ++k) {
        out << stamp(60.0 * k).substr(0, 16) << ",Every Second," << c[k] << ',';
        const auto total = static_cast<long>(c[k]);
        for (long s = 0; s < 60; ++s)
            out << total / 60 + (s < total % 60 ? 1 : 0) << ',';
        out << "\r\n";
    }
    return out.str();
}

std::string radPro(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "timestamp,date time,pulse count,cpm,uSvH\n";
    double reading = 120000;
    for (std::size_t k = 0; k <= c.size(); ++k) {
        out << static_cast<long long>(loadingEnd) + 60 * static_cast<long long>(k) << ',' << stamp(60.0 * k) << ','
            << reading << ',' << (k ? c[k - 1] : 0) << ",1.0\n";
        if (k < c.size())
            reading += c[k];
    }
    return out.str();
}

std::string quotedDecimalCommas(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "\"$t~[min]$\",\"$n_1$\"\r\n";
    for (std::size_t k = 0; k < c.size(); ++k)
        out << '"' << k + 1 << ",00\",\"" << c[k] << ",00\"\r\n";
    return out.str();
}

std::string radiacode(const std::vector<double>& c)
{
    std::ostringstream out;
    out << "Track: Test\tRC-102-000001\t\tEC\nTimestamp\tTime\tLatitude\tLongitude\tAccuracy\tDoseRate\tCountRate\tComment\n";
    for (int t = 0; t <= static_cast<int>(c.size()) * 60; t += 2) {
        const std::size_t minute = t == 0 ? 0 : static_cast<std::size_t>((t - 1) / 60);
        char row[160];
        std::snprintf(row, sizeof row, "%lld\t%s\t48.1\t11.5\t5\t0.1\t%.9f\t\n", 133000000000000000LL + t * 10000000LL,
                      stamp(t).c_str(), c[minute] / 60.0);
        out << row;
    }
    return out.str();
}

// The fit's JSON without the lines that say how the text was read, and the fit's warnings.
std::pair<std::string, std::vector<std::string>> fitFigures(const Measurement& m)
{
    const FitReport report = fitMeasurement("klasse", m, ChainFitSettings{}, false);
    std::istringstream json(fitJsonText(report));
    std::string figures, line;
    while (std::getline(json, line))
        if (line.find("\"reading\"") == std::string::npos && line.find("\"columns\"") == std::string::npos &&
            line.find("\"warnings\"") == std::string::npos)
            figures += line + '\n';
    return {figures, fitWarnings(report, '.')};
}

// A logger's rows out of time order (reversed, or shuffled by a
// spreadsheet's sort on another column) are put back in order with a note,
// never left out: the same intervals as the file in order.
TEST(LoggerFiles, RowsOutOfOrderAreSortedNotLeftOut)
{
    const std::string text = measurementFile("geigerlog.csv");
    std::istringstream lines(text);
    std::vector<std::string> head, rows;
    for (std::string line; std::getline(lines, line);)
        (line.rfind("#", 0) == 0 ? head : rows).push_back(line);
    const auto joined = [&](const std::vector<std::string>& body) {
        std::string out;
        for (const std::string& l : head)
            out += l + "\n";
        for (const std::string& l : body)
            out += l + "\n";
        return out;
    };
    const Measurement inOrder = readWith(text, "10:30");
    std::vector<std::string> reversed(rows.rbegin(), rows.rend());
    std::vector<std::string> shuffled = rows;
    for (std::size_t i = 0; i + 7 < shuffled.size(); i += 7) // a fixed shuffle: every seventh row swapped ahead
        std::swap(shuffled[i], shuffled[i + 3]);
    for (const auto& body : {reversed, shuffled}) {
        const Measurement m = readWith(joined(body), "10:30");
        ASSERT_EQ(m.intervals.size(), inOrder.intervals.size());
        for (std::size_t i = 0; i < m.intervals.size(); ++i) {
            EXPECT_EQ(m.intervals[i].startMinutes, inOrder.intervals[i].startMinutes) << i;
            EXPECT_EQ(m.intervals[i].counts, inOrder.intervals[i].counts) << i;
        }
        EXPECT_TRUE(std::any_of(m.reading.notes.begin(), m.reading.notes.end(), [](const std::string& n) {
            return n.find("nach ihren Zeitstempeln geordnet") != std::string::npos;
        }));
    }
}

TEST(LoggerFiles, TheSameMinutesInEveryFormatAreTheSameMeasurementToTheLastBit)
{
    const std::vector<double> counts = minuteCounts();
    const Measurement reference = readWith(handTable(counts), "");
    ASSERT_EQ(reference.intervals.size(), counts.size());
    const auto [referenceFit, referenceWarnings] = fitFigures(reference);
    const struct {
        const char* name;
        std::string text;
        const char* program;
    } formats[] = {{"GeigerLog log", geigerLogLog(counts), "GeigerLog"},
                   {"GeigerLog CSV", geigerLogCsv(counts), "GeigerLog"},
                   {"GMC Data Viewer", gmcDataViewer(counts), "GMC Data Viewer"},
                   {"Rad Pro", radPro(counts), "Rad Pro"},
                   {"quoted decimal commas", quotedDecimalCommas(counts), ""},
                   {"Radiacode", radiacode(counts), "Radiacode"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const Measurement m = readWith(f.text, "2026-03-12 10:30:00");
        EXPECT_EQ(m.reading.program, f.program);
        ASSERT_EQ(m.intervals.size(), reference.intervals.size());
        for (std::size_t k = 0; k < m.intervals.size(); ++k) {
            EXPECT_EQ(m.intervals[k].startMinutes, reference.intervals[k].startMinutes) << k;
            EXPECT_EQ(m.intervals[k].endMinutes, reference.intervals[k].endMinutes) << k;
            EXPECT_EQ(m.intervals[k].counts, reference.intervals[k].counts) << k;
        }
        const auto [figures, warnings] = fitFigures(m);
        EXPECT_EQ(figures, referenceFit);
        // A rate summed to counts is said to be one, first of the warnings; the others are the same.
        std::vector<std::string> expected = referenceWarnings;
        if (m.reading.approximateCounts)
            expected.insert(expected.begin(), warnings.front());
        EXPECT_EQ(warnings, expected);
        EXPECT_EQ(m.reading.approximateCounts, std::string(f.program) == "Radiacode");
    }
}

// A cycle that the comment names as no number of seconds a log can have
// ("1e9 sec", "-5 sec") is not read as part of it ("1"): the rows' step is
// taken, and the note says so.
TEST(LoggerFiles, ACycleNamedAsNoCycleIsSaidAndTheRowsStepTaken)
{
    const std::vector<double> counts(12, 300.0);
    for (const char* given : {"1e9", "-5", "0"}) {
        std::string log = geigerLogLog(counts);
        log.replace(log.find("cycle 60.0"), 10, std::string("cycle ") + given);
        const Measurement m = readWith(log, "10:30");
        ASSERT_EQ(m.intervals.size(), 12u) << given;
        const std::string notes = notesOf(m);
        EXPECT_NE(notes.find(std::string("Die Angabe „cycle ") + given + "“ im Kommentar ist kein Zyklus: der Abstand der "
                                                                       "Zeilen (60 s) gilt. Zyklus 60 s, Modus CPM"),
                  std::string::npos)
            << notes;
    }
}

// Rows logged twice are left out; where the second copy says another value
// (a counter's fifty-fold glitch), which is right is a guess, and is said.
TEST(LoggerFiles, RowsLoggedTwiceWithOtherValuesAreSaidToDiffer)
{
    const std::vector<double> counts(12, 300.0);
    const std::string log = geigerLogLog(counts);
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    // The rows of minutes 3 and 4 again, as the copies come: one the same, one at fifty times the counts.
    std::string again = lines[4];
    again.replace(again.rfind(" 300"), 4, " 15000");
    const std::string twice = lines[0] + lines[1] + lines[2] + lines[3] + lines[3] + lines[4] + again +
                              [&] { std::string rest; for (std::size_t k = 5; k < lines.size(); ++k) rest += lines[k]; return rest; }();
    const Measurement m = readWith(twice, "10:30");
    ASSERT_EQ(m.intervals.size(), 12u);
    for (const auto& interval : m.intervals)
        EXPECT_EQ(interval.counts, 300.0);
    const std::string notes = notesOf(m);
    EXPECT_NE(notes.find("2 Zeilen mit dem Zeitstempel der Zeile davor ausgelassen.\nDavon sagt 1 Zeile einen anderen Wert "
                         "als die Zeile davor (Zeile 7): der erste Wert gilt"),
              std::string::npos)
        << notes;
}

// A Radiacode track whose points were appended to it a second time (or
// joined with an overlapping export) is read once, in time order: the same
// minutes as the track alone, with notes that say what was done.
TEST(LoggerFiles, ARadiacodeTrackAppendedToItselfIsReadOnce)
{
    const std::vector<double> counts = {300, 280, 262, 250, 241, 233};
    const std::string track = radiacode(counts);
    const std::string points = track.substr(track.find('\n', track.find('\n') + 1) + 1);
    const Measurement alone = readWith(track, "10:30"), twice = readWith(track + points, "10:30");
    ASSERT_EQ(twice.intervals.size(), alone.intervals.size());
    for (std::size_t k = 0; k < alone.intervals.size(); ++k)
        EXPECT_EQ(twice.intervals[k].counts, alone.intervals[k].counts) << k;
    const std::string notes = notesOf(twice);
    EXPECT_NE(notes.find("(1 Sprünge zurück): nach ihren Zeitstempeln geordnet."), std::string::npos) << notes;
    EXPECT_NE(notes.find("181 Zeilen mit dem Zeitstempel der Zeile davor ausgelassen."), std::string::npos) << notes;
    EXPECT_EQ(notes.find("anderen Wert"), std::string::npos) << notes;
}

// A logger that ran before the sample came: GeigerLog's CPM covers the
// minute before each row, so an end of loading given a few seconds after the
// log began, or later still, leaves the rows counted before it out, with a
// note that counts them; a log that lies wholly before it is refused with why.
TEST(LoggerFiles, RowsCountedBeforeTheEndOfLoadingAreLeftOutWithANote)
{
    const std::vector<double> counts = {300, 290, 280, 270, 262, 255, 248, 240};
    const std::string log = geigerLogLog(counts);
    struct Case {
        const char* loadingEnded;
        std::size_t intervals;
        const char* note; // none: no row left out
    };
    for (const Case& c : {Case{"10:30", 8, nullptr},
                          Case{"10:30:03", 7, "1 Zeile vor dem Ende der Beladung ausgelassen: sie wurde gezählt, bevor "
                                              "die Probe da war."},
                          Case{"10:33:30", 4, "4 Zeilen vor dem Ende der Beladung ausgelassen: sie wurden gezählt, "
                                              "bevor die Probe da war."}}) {
        const Measurement m = readWith(log, c.loadingEnded);
        EXPECT_EQ(m.intervals.size(), c.intervals) << c.loadingEnded;
        const std::string notes = notesOf(m);
        if (c.note)
            EXPECT_NE(notes.find(c.note), std::string::npos) << c.loadingEnded << ": " << notes;
        else
            EXPECT_EQ(notes.find("vor dem Ende der Beladung"), std::string::npos) << notes;
        EXPECT_GE(m.intervals.front().startMinutes, 0.0) << c.loadingEnded;
    }
    // Wholly before: the log's first time is named; a table's minutes all before 0, why.
    const MeasurementError after = errorOf(log, "11:00");
    EXPECT_NE(after.message().find("liegt nach dem ersten Zeitstempel"), std::string::npos) << after.message();
    const MeasurementError all = errorOf("Beginn (min);Ende (min);Impulse\n-3;-2;5\n-2;-1;5\n", "");
    EXPECT_NE(all.message().find("jede Zeile beginnt vor dem Ende der Beladung"), std::string::npos) << all.message();
    const Measurement partly = readWith("Beginn (min);Ende (min);Impulse\n-1;0;5\n0;1;7\n1;2;6\n", "");
    EXPECT_EQ(partly.intervals.size(), 2u);
}

TEST(LoggerFiles, SecondsInModeCpsAndInAHistoryOfMultiplesOf60AreTheSameSeconds)
{
    // A second's count times 60, as GeigerLog writes it in mode CPS and in a history of a counter.
    std::string log = "#HEADER, 2026-03-12 10:30:01, Logfile newly created as 'x.log'\n"
                      "#LOGGING with cycle 1.0 sec, and mode 'CPS', using device 'GMC-320'\n";
    std::string history = "#   Index,            DateTime,      CPM\n#  HEADER,                    , File created by "
                          "reading history from device\n";
    for (int s = 1; s <= 120; ++s) {
        const int count = (s * 37) % 11;
        char row[96];
        std::snprintf(row, sizeof row, "%7d,%s, %d\n", s, stamp(s).c_str(), count * 60);
        log += row;
        history += row;
    }
    const Measurement a = readWith(log, "10:30"), b = readWith(history, "10:30");
    ASSERT_EQ(a.intervals.size(), 120u);
    ASSERT_EQ(b.intervals.size(), 120u);
    for (std::size_t k = 0; k < 120; ++k) {
        EXPECT_EQ(a.intervals[k].startMinutes, b.intervals[k].startMinutes);
        EXPECT_EQ(a.intervals[k].endMinutes, b.intervals[k].endMinutes);
        EXPECT_EQ(a.intervals[k].counts, static_cast<double>((k + 1) * 37 % 11));
        EXPECT_EQ(a.intervals[k].counts, b.intervals[k].counts);
    }
    EXPECT_NEAR(a.intervals[0].endMinutes - a.intervals[0].startMinutes, 1.0 / 60, 1e-12);
    // A running CPM that is no multiple of 60 in mode CPS is refused at its line and column.
    const std::string bad = log + "    121," + stamp(121) + ", 7\n";
    const MeasurementError e = errorOf(bad, "10:30");
    EXPECT_EQ(e.line(), 123u);
    EXPECT_EQ(e.column(), 3u);
    EXPECT_NE(e.message().find("kein Vielfaches von 60"), std::string::npos) << e.message();
}

TEST(LoggerFiles, ABGeigieSentenceIsCheckedAndOnlyItsFiveSecondCountIsTaken)
{
    const std::string log = measurementFile("safecast_bgeigie.log");
    const Measurement m = readWith(log, "18:00");
    EXPECT_EQ(m.intervals[1].counts, 35) << "the 5-s count, not the CPM (94) or the total";
    // The damaged sentence at line 81 leaves its 5 s out, and the intervals on either side stay.
    EXPECT_NEAR(m.intervals[76].endMinutes, 385.0 / 60, 1e-9);
    EXPECT_NEAR(m.intervals[77].startMinutes, 390.0 / 60, 1e-9);
}

} // namespace
} // namespace velkora
