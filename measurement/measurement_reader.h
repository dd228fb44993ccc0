#pragma once
// Reads the counts of a measurement from the CSV or TSV text that counters,
// loggers, spreadsheets and teachers write.
//
// - The text may be UTF-8 (with or without a byte order mark), UTF-16 with
//   one, or Windows-1252; CR LF line ends are fine. Blank lines and lines that
//   begin with # are skipped, but a logger's commented header (GeigerLog's
//   "#  Index, DateTime, CPM") is found. Title lines before the header are
//   skipped.
// - The separator is a tab, ';' or ',' (the first of these that the header
//   holds), or runs of blanks. Fields may be quoted ("1,5"). Where the
//   separator is not ',', numbers may have a decimal comma.
// - Columns are found by their names, German or English (t, Zeit, Uhrzeit,
//   start/Beginn, end/Ende, Impulse, counts, N, cpm, Zaehlrate, Zaehlerstand,
//   reading, ...) with a unit in brackets, after "in", after '/' or after '_'
//   ("t (s)", "Zeit in min", "t/s", "start_minutes"), or chosen by name or number.
// - Times are minutes after the end of loading, seconds or hours where the
//   unit says so, timestamps (2026-03-12T10:31:00, 2026-03-12 10:31,
//   12.03.2026 10:31:00, with an optional UTC offset) or clock times (10:31)
//   counted from the end of loading, across midnight too.
// - An interval is given by a start and an end column, or by one time column:
//   A single column of whole counts without a header is one count per
//   interval from the end of loading, each of the interval asked for (60 s
//   where none is), and the notes say that this was assumed.
//   a time column that begins at 0, or one named start/Beginn, begins each
//   interval (the last as long as the one before); otherwise each time ends
//   its interval, which begins at the time before (the first is as long as
//   the second).
// - A rate (cpm, Zaehlrate, Impulse/min) is turned into counts with the
//   interval's length; a counter's readings into their differences, where a
//   reading that falls (or a new session of the counter) leaves a gap. Cells
//   that hold nothing (empty, NaN) leave their interval out.
// - GeigerLog's CPM counts the minute before each time; a GMC Data Viewer
//   row is the minute from its time, its counts the sum of its seconds.
//
// Every problem throws MeasurementError with the line and column; nothing is
// returned from a text that was read only in part.

#include "measurement/count_interval.h"
#include "measurement/measurement_error.h"
#include "measurement/text_dialect.h"
#include "measurement/timestamps.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

struct MeasurementReadOptions {
    // Two columns (time, counts) or three (start, end, counts), each a header
    // text (case does not matter) or a column number from 1; empty: by name.
    std::vector<std::string> columns;
    // When loading ended, for columns of timestamps or clock times.
    std::optional<LoadingEnd> loadingEnded;
    // Minutes per unit of numeric times, in place of the header's unit.
    std::optional<double> timeUnitMinutes;
    // Which session of a logger's file (from 1); none: the only one, or the only one long enough.
    std::optional<std::size_t> session;
    // The interval of each count where the text is one column of counts without a header; 60 s where none.
    std::optional<double> intervalSeconds;
};

// The interval a single column of counts is read with where none is given.
inline constexpr double singleColumnIntervalSeconds = 60.0;

// A column that was used: its header, what it was read as, its unit.
struct ReadColumn {
    std::size_t number = 0; // from 1
    std::string header;
    std::string role; // "Beginn", "Ende", "Zeit", "Impulse", "Zählrate", "Zählerstand"
    std::string unit; // "min", "s", "h", "1/min", "Zeitstempel", "Uhrzeit"; empty for counts
};

// How the text was read, for the summary before the fit.
struct MeasurementReading {
    TextEncoding encoding = TextEncoding::utf8;
    char separator = ',';
    bool decimalComma = false; // a number with a decimal comma was read
    std::string program;       // "GeigerLog", "GMC Data Viewer", "Rad Pro", "Safecast bGeigie", "Radiacode"
    // One column of counts without a header, read with the interval asked for.
    bool singleColumn = false;
    // A sound recording whose clicks were counted: "WAV, PCM 16 bit, 48000 Hz, 1 Kanal, 12,0 min"; empty for a text.
    std::string sound;
    std::vector<ReadColumn> columns;
    std::vector<std::string> headers; // every column's header, for a choice of others
    // The choices the reader made, in the chosen language: how the times and the counts were read, gaps, resets.
    std::vector<std::string> notes;
    // A logger's sessions where the file holds several, and the one taken (from 1; 0 where one).
    std::vector<MeasurementSession> sessions;
    std::size_t sessionTaken = 0;
    bool sessionGiven = false; // taken as asked (--session, the page's choice), not as the only long one
    // The counts are a rate summed over time, not counted pulses: the fit's ranges are approximate.
    bool approximateCounts = false;
};

// The first line of the CSV in which velkora-sim and the page write the clicks
// they counted in a sound recording, after "# ": the reader names the program.
inline constexpr std::string_view clickCountsMark = "velkora-sim clicks counted in a sound recording";

struct Measurement {
    CountSeries intervals;
    // How the columns were read, for the summary: "Beginn (min), Ende (min), Impulse".
    std::string columnsUsed;
    MeasurementReading reading;
};

Measurement readMeasurement(std::string_view bytes, const MeasurementReadOptions& options = {});

// The reader's one error line: "FILE:LINE: column C (NAME): what", control
// bytes shown as \xNN; the line and column where the error has them.
std::string measurementErrorLine(const std::string& file, const MeasurementError& error);

// The two or three entries of a choice of columns, split at ','.
std::vector<std::string> splitColumnChoice(std::string_view text);

} // namespace velkora
