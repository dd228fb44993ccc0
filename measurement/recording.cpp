/*
 * Writes a recording as text and reads it back, accepting only text that the writer would produce
 * again byte for byte. The comment lines are read first, because they settle the language, the
 * interval length and whether rows hold counts or readings, and the rows cannot be understood
 * without these. Rows then fill the entries and the missed intervals in rising order, with
 * nextInterval as the lower bound for each. The closing comparison catches whatever the single
 * checks let pass.
 */
#include "measurement/recording.h"

#include "measurement/measurement_error.h"
#include "measurement/measurement_reader.h"
#include "measurement/recording_checks.h"
#include "measurement/text_dialect.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// The file's own words, in either language: a file is read back in the language it was written in.
struct FileWords {
    std::string_view mark, counts, countsLive, readings;
};
constexpr FileWords german{"# Velkora-Aufnahme 1", "Beginn (min);Ende (min);Impulse",
                           "Beginn (min);Ende (min);Impulse;Lebenszeit (s)", "Zeit (min);Zählerstand"};
constexpr FileWords english{"# Velkora recording 1", "Start (min);End (min);Counts",
                            "Start (min);End (min);Counts;Live time (s)", "Time (min);Reading"};
const FileWords& wordsOf(Language language) { return language == Language::en ? english : german; }

// The product is taken as a double before dividing, so it cannot overflow an int: three intervals
// of 90 s give 4.5 min. Writer and parser share this, so a border has one spelling.
std::string minutesOf(int interval, int seconds)
{
    return shortestText(static_cast<double>(interval) * seconds / 60.0);
}

[[noreturn]] void refuse(std::size_t line, const std::string& why)
{
    throw MeasurementError(line, 0, "", say(Text::recordingRefused, {{"why", why}}));
}

std::string quoted(std::string_view value) { return "\"" + visibleText(value) + "\""; }

} // namespace

// Any change to this output, even of a space, makes parseRecording refuse texts saved before the
// change.
std::string recordingText(const Recording& r)
{
    const FileWords& words = wordsOf(r.language);
    std::string out(words.mark);
    if (!r.name.empty())
        out += "\n# name: " + r.name;
    out += "\n# loading_ended: " + r.loadingEnded + "\n";
    out += "# interval_seconds: " + std::to_string(r.intervalSeconds) + "\n";
    out += std::string("# entry: ") + (r.readings ? "readings" : "counts") + "\n";
    // The rows in the intervals' order, a missed one without its count.
    std::map<int, const double*> rows;
    // The pointers lead into the recording's own entries, so nothing is copied; a null one marks a
    // missed interval.
    for (const auto& [k, v] : r.entries)
        rows[k] = &v;
    // emplace leaves an existing key alone, so an interval that is both entered and missed keeps
    // its value.
    for (int k : r.missed)
        rows.emplace(k, nullptr);
    const auto value = [](const double* v) { return v ? shortestText(*v) : std::string(); };
    if (r.readings) {
        out += "# start_reading: " + shortestText(r.startReading) + "\n";
        out += std::string(words.readings) + "\n0;" + shortestText(r.startReading) + "\n";
        // A reading stands at the end of its interval: with 300 s, interval 0 is written at minute
        // 5, after the start reading at 0.
        for (const auto& [k, v] : rows)
            out += minutesOf(k + 1, r.intervalSeconds) + ";" + value(v) + "\n";
    } else {
        const bool live = !r.liveSeconds.empty();
        out += std::string(live ? words.countsLive : words.counts) + "\n";
        for (const auto& [k, v] : rows) {
            out += minutesOf(k, r.intervalSeconds) + ";" + minutesOf(k + 1, r.intervalSeconds) + ";" + value(v);
            if (live) {
                // Once one interval has a live time, the column exists for all rows: those without
                // their own get the full interval length, missed ones an empty field.
                const auto s = r.liveSeconds.find(k);
                out += ";" + (v == nullptr ? std::string()
                                           : shortestText(s == r.liveSeconds.end() ? r.intervalSeconds : s->second));
            }
            out += "\n";
        }
    }
    return out;
}

// One past the highest interval entered or missed, 0 for an empty recording: entries 0 and 1 with
// 2 missed give 3.
int nextInterval(const Recording& r)
{
    const int afterEntries = r.entries.empty() ? 0 : r.entries.rbegin()->first + 1;
    const int afterMissed = r.missed.empty() ? 0 : *r.missed.rbegin() + 1;
    return std::max(afterEntries, afterMissed);
}

// On a fault the caller's value stays untouched.
bool parseEntry(std::string_view text, double& value)
{
    const EntryReading entry = readEntry(text);
    if (entry.fault != EntryFault::none)
        return false;
    value = entry.value;
    return true;
}

Recording parseRecording(std::string_view text)
{
    // Checked before the text is split, so that an oversized one costs no further work.
    if (text.size() > RecordingLimits::maxTextBytes)
        refuse(0, say(Text::recordingWhyTooLong, {{"bytes", std::to_string(text.size())},
                                                  {"most", std::to_string(RecordingLimits::maxTextBytes)}}));
    std::vector<TextLine> lines, comments;
    splitLines(text, lines, comments);
    Recording r;
    const std::string_view first = comments.empty() ? std::string_view() : trimmed(comments.front().text);
    if (first == english.mark)
        r.language = Language::en;
    else if (first != german.mark)
        refuse(1, say(Text::recordingWhyFirstLine, {{"mark", quoted(wordsOf(textLanguage()).mark)}}));
    const FileWords& words = wordsOf(r.language);
    bool haveEnd = false, haveInterval = false, haveEntry = false;
    for (const TextLine& c : comments) {
        const std::string_view t = trimmed(c.text);
        // Lines without a colon, such as the mark itself, and unknown keys are passed over here; a
        // stray one makes the comparison at the end fail.
        const auto colon = t.find(':');
        if (colon == std::string_view::npos)
            continue;
        // The first colon divides key from value, so the colons of a clock time stay in the value.
        const std::string_view key = trimmed(t.substr(1, colon - 1)), value = trimmed(t.substr(colon + 1));
        // A name counts once and only ahead of loading_ended, the place where the writer puts it.
        if (key == "name" && r.name.empty() && !haveEnd) {
            r.name = recordingName(value);
            if (r.name.empty())
                refuse(c.number, say(Text::recordingWhyNameEmpty));
        } else if (key == "loading_ended") {
            const auto seconds = parseTimestamp(value);
            if (!seconds)
                refuse(c.number, say(Text::recordingWhyNoTimestamp, {{"value", quoted(value)}}));
            r.loadingEnded = std::string(value);
            r.loadingEndedSeconds = *seconds;
            haveEnd = true;
        } else if (key == "interval_seconds") {
            const auto s = parseDecimal(value, false);
            // Whole and within the limits, so the cast to int below loses nothing.
            if (!s || *s != std::floor(*s) || *s < RecordingLimits::minIntervalSeconds ||
                *s > RecordingLimits::maxIntervalSeconds)
                refuse(c.number, say(Text::recordingWhyInterval, {{"value", quoted(value)}}));
            r.intervalSeconds = static_cast<int>(*s);
            haveInterval = true;
        } else if (key == "entry") {
            if (value != "counts" && value != "readings")
                refuse(c.number, say(Text::recordingWhyEntry, {{"value", quoted(value)}}));
            r.readings = value == "readings";
            haveEntry = true;
        } else if (key == "start_reading") {
            if (!parseEntry(value, r.startReading))
                refuse(c.number, say(Text::recordingWhyStartReading, {{"value", quoted(value)}}));
        }
    }
    if (!haveEnd || !haveInterval || !haveEntry)
        refuse(0, say(Text::recordingWhyIncomplete));
    if (lines.empty())
        refuse(0, say(Text::recordingWhyNoHeader));
    const std::string_view expected = r.readings ? words.readings : words.counts;
    const bool live = !r.readings && trimmed(lines.front().text) == words.countsLive;
    if (trimmed(lines.front().text) != expected && !live)
        refuse(lines.front().number, say(Text::recordingWhyHeader, {{"header", quoted(expected)}}));
    const double step = r.intervalSeconds / 60.0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::vector<std::string> fields = splitFields(line.text, ';');
        if (fields.size() != (r.readings ? 2u : live ? 4u : 3u))
            refuse(line.number, say(Text::recordingWhyFields, fields.size()));
        const auto start = parseDecimal(fields[0], false);
        double value = 0.0;
        // With a live column both fields must be empty. A live time without a count is not a
        // missed row, and its empty count goes on to parseEntry.
        const bool missed = trimmed(fields[r.readings ? 1 : 2]).empty() && (!live || trimmed(fields[3]).empty());
        if (!start || (!missed && !parseEntry(fields[r.readings ? 1 : 2], value)))
            refuse(line.number, say(Text::recordingWhyNoCount));
        // Readings are timed at the interval's end, hence the 1 taken off: with 300 s, a reading
        // at minute 10 gives 10 / 5 - 1 = 1.
        const double index = *start / step - (r.readings ? 1.0 : 0.0);
        const long k = std::lround(index);
        // The row at minute 0 repeats the start reading and belongs to no interval, so it is
        // checked and not stored.
        if (r.readings && i == 1) {
            if (*start != 0.0 || value != r.startReading)
                refuse(line.number, say(Text::recordingWhyFirstReading));
            continue;
        }
        // The tolerance allows for rounding in the division. The bound from nextInterval refuses a
        // repeated or earlier interval, while a jump ahead passes.
        if (std::fabs(index - static_cast<double>(k)) > 1e-9 || k < 0 || k >= RecordingLimits::maxIntervals ||
            k < nextInterval(r))
            refuse(line.number, say(Text::recordingWhyTime, {{"value", visibleText(fields[0])}}));
        if (!r.readings) {
            const auto end = parseDecimal(fields[1], false);
            // Compared as text from the writer's own function, since ends such as 100 s, 1.666…
            // min, have no exact decimal form.
            if (!end || minutesOf(static_cast<int>(k) + 1, r.intervalSeconds) != shortestText(*end))
                refuse(line.number, say(Text::recordingWhyIntervalEnd));
        }
        if (missed) {
            r.missed.insert(static_cast<int>(k));
            continue;
        }
        r.entries[static_cast<int>(k)] = value;
        if (live) {
            const auto seconds = parseDecimal(fields[3], false);
            // Written as a negated test so that a value that is not a number fails too.
            if (!seconds || !(*seconds > 0.0) || *seconds > r.intervalSeconds)
                refuse(line.number, say(Text::recordingWhyLiveTime, {{"value", visibleText(fields[3])}}));
            // A full-length live time is not stored, because the writer fills it in by itself.
            if (*seconds != r.intervalSeconds)
                r.liveSeconds[static_cast<int>(k)] = *seconds;
        }
    }
    // A recording whose every row was typed is written without the live time's column.
    if (live && r.liveSeconds.empty())
        refuse(lines.front().number, say(Text::recordingWhyLiveColumn));
    // This also refuses reordered or extra comment lines, added spaces, other line endings and
    // numbers spelled another way.
    if (recordingText(r) != text)
        refuse(0, say(Text::recordingWhyNotAsWritten));
    return r;
}

} // namespace velkora
