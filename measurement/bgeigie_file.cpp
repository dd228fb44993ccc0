/*
 * Turns a radiation logger's text, one checksummed sentence per line, into rows of five-second
 * counts. readBGeigie takes the lines in order: each must have the sentence's shape, then its
 * checksum is compared, and its fields are parsed only where that agrees. A wrong checksum leaves
 * the line out and adds to a note, whereas another shape or an unreadable field ends the reading
 * with a MeasurementError that names the line. The rows leave here in the text's order, with their
 * timestamps as read.
 */
#include "measurement/logger_formats.h"

#include "measurement/column_vocabulary.h"
#include "measurement/measurement_error.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velkora {

bool isBGeigieSentence(std::string_view text)
{
    text = trimmed(text);
    // The third character may be anything. The size is tested first, so that substr(3, 3) starts
    // within the text.
    return text.size() > 6 && text.substr(0, 2) == "$B" && text.substr(3, 3) == "RDD";
}

namespace {

// The NMEA checksum: the XOR of the bytes between '$' and '*', in two hex digits.
bool checksumHolds(std::string_view sentence, std::string_view& body)
{
    const auto star = sentence.rfind('*');
    if (star == std::string_view::npos || star + 3 != sentence.size())
        return false;
    // Set before the sum is compared, so body counts only where the result is true. It is a view
    // into the sentence, not a copy. For a body "AB" the sum is 0x41 ^ 0x42 = 0x03, so the
    // sentence must end in "*03".
    body = sentence.substr(1, star - 1);
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int high = hex(sentence[star + 1]), low = hex(sentence[star + 2]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
}

} // namespace

LoggedRows readBGeigie(const std::vector<TextLine>& lines)
{
    LoggedRows logged;
    logged.reading.separator = ',';
    logged.reading.program = "Safecast bGeigie";
    logged.reading.headers = {say(Text::bgeigieHeaderSentence),    say(Text::bgeigieHeaderDevice),
                              say(Text::bgeigieHeaderTime),        "CPM",
                              say(Text::bgeigieHeaderFiveSeconds), say(Text::bgeigieHeaderTotal),
                              say(Text::bgeigieHeaderValid)};
    IntervalRules& rules = logged.rules;
    rules.times = TimeReading::spanBefore;
    rules.values = ValueReading::counts;
    rules.timeColumn = 3;
    rules.timeHeader = logged.reading.headers[2];
    rules.valueColumn = 5;
    rules.valueHeader = logged.reading.headers[4];
    std::size_t badSums = 0, firstBad = 0;
    for (const TextLine& line : lines) {
        const std::string_view sentence = trimmed(line.text);
        if (!isBGeigieSentence(sentence))
            throw MeasurementError(line.number, 1, "",
                                   say(Text::bgeigieNoSentence, {{"value", quotedText(sentence.substr(0, 40))}}));
        std::string_view body;
        if (!checksumHolds(sentence, body)) {
            // 0 stands for none yet: the first bad line's number stays, later ones only raise the
            // count.
            firstBad = firstBad ? firstBad : line.number;
            ++badSums;
            continue;
        }
        const std::vector<std::string> fields = splitFields(body, ',');
        // The error points at the first field that is missing: with 5 fields, at column 6.
        if (fields.size() < 7)
            throw MeasurementError(line.number, fields.size() + 1, "",
                                   say(Text::bgeigieSentenceShort, fields.size()));
        const auto stamp = parseTimestamp(fields[2]);
        if (!stamp)
            throw MeasurementError(line.number, 3, rules.timeHeader,
                                   say(Text::bgeigieNoTime, {{"value", quotedText(fields[2])}}));
        const auto counts = parseDecimal(fields[4], false);
        if (!counts || *counts < 0.0 || *counts != std::floor(*counts))
            throw MeasurementError(line.number, 5, rules.valueHeader,
                                   say(Text::bgeigieNoCounts, {{"value", quotedText(fields[4])}}));
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(line.number);
        row.start = *stamp;
        row.value = *counts;
        row.minutes = 5.0 / 60.0;
        logged.rows.push_back(row);
    }
    // Reached when each line had the sentence's shape but failed its checksum. The caller must
    // pass at least one line, since front() is taken here.
    if (logged.rows.empty())
        throw MeasurementError(lines.front().number, 0, "", say(Text::bgeigieNoChecksum));
    std::vector<std::string>& notes = logged.reading.notes;
    notes.push_back(say(Text::noteBgeigieFiveSeconds));
    notes.push_back(say(Text::noteBgeigieUtc));
    if (badSums > 0)
        notes.push_back(say(Text::noteBgeigieBadSums, badSums, {{"line", std::to_string(firstBad)}}));
    logged.stampTimes = true;
    logged.stampColumn = 3;
    logged.stampHeader = rules.timeHeader;
    // Holds the lines by reference, so they must outlive the last call of timeText. Its index 2
    // counts from 0 and is the column that messages call 3.
    logged.timeText = [&lines](const MeasuredRow& row) { return fieldOfLine(lines, row.line, 2, ','); };
    logged.reading.columns.push_back({3, rules.timeHeader, roleName(ColumnRole::time), say(Text::unitTimestamp)});
    logged.reading.columns.push_back({5, rules.valueHeader, roleName(ColumnRole::counts), ""});
    logged.columnsUsed = rules.timeHeader + ", " + rules.valueHeader;
    return logged;
}

} // namespace velkora
