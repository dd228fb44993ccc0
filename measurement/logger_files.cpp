/*
 * Picks the reader for a logger's text by its first row, then by the rows as a track, then by the
 * comments; the first match wins, and no match gives none.
 */
#include "measurement/logger_files.h"

#include "measurement/logger_formats.h"
#include "runtime/utf8_text.h"

#include <algorithm>

namespace velkora {

std::string_view afterHash(std::string_view comment)
{
    comment = trimmed(comment);
    // Takes off one '#' only: "## x" gives "# x".
    if (!comment.empty() && comment.front() == '#')
        comment.remove_prefix(1);
    return trimmed(comment);
}

std::optional<LoggedRows> readLoggerFile(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                         const MeasurementReadOptions& options)
{
    // Needs at least one line; readMeasurement throws on a text without lines before it calls
    // here.
    if (isBGeigieSentence(lines.front().text))
        return readBGeigie(lines);
    if (auto track = readRadiacode(lines))
        return track;
    if (std::any_of(comments.begin(), comments.end(),
                    [](const TextLine& c) { return isGeigerLogComment(afterHash(c.text)); }))
        return readGeigerLog(lines, comments, options);
    return std::nullopt;
}

} // namespace velkora
