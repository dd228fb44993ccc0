#pragma once
// Each counter program's file that readLoggerFile (logger_files.h) tells
// apart: how it is known, and its rows read as what their values are.

#include "measurement/logged_rows.h"
#include "measurement/measurement_reader.h"
#include "measurement/text_dialect.h"

#include <optional>
#include <string_view>
#include <vector>

namespace velkora {

// A comment's text after its '#' and the blanks around it.
std::string_view afterHash(std::string_view comment);

// GeigerLog: a comment that GeigerLog writes (its header, a cycle, a mode);
// a log's or CSV's rows by the segments its comments name.
bool isGeigerLogComment(std::string_view text);
std::optional<LoggedRows> readGeigerLog(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                        const MeasurementReadOptions& options);

// Safecast bGeigie: a $BMRDD sentence; a log of them, each the count of the 5 s before its time.
bool isBGeigieSentence(std::string_view text);
LoggedRows readBGeigie(const std::vector<TextLine>& lines);

// Radiacode: a track's rates per second summed over whole minutes; none where the text is no track.
std::optional<LoggedRows> readRadiacode(const std::vector<TextLine>& lines);

} // namespace velkora
