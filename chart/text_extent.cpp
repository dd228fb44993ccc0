/*
 * Lays out texts without asking any font: widths come from a fixed table, so the same bytes give
 * the same layout everywhere. Line breaking measures with that estimate, while the choice of a
 * tick step takes a label width that its caller has measured.
 */
#include "chart/text_extent.h"

#include <array>

namespace velkora {

namespace {

// Tenths of a pixel, from ' ' (32) to '~' (126).
constexpr std::array<int, 95> asciiAdvances = {
    39, 49, 56, 101, 77, 115, 94, 33, 47, 47, 60, 101, 39, 44, 39, 41,
    77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 41, 41, 101, 101, 101, 64,
    120, 83, 83, 84, 93, 76, 70, 93, 91, 36, 36, 79, 67, 104, 90, 95,
    73, 95, 84, 77, 74, 88, 83, 119, 83, 74, 83, 47, 41, 47, 101, 60,
    60, 74, 77, 66, 77, 74, 43, 77, 77, 34, 34, 70, 34, 117, 77, 74,
    77, 77, 50, 63, 48, 77, 72, 99, 72, 72, 63, 77, 41, 77, 101,
};
constexpr int wideAdvance = 120;

} // namespace

// Continuation bytes (0x80 to 0xBF) add nothing, so a two-byte letter counts as one wide
// character. "10" gives 77 + 77 = 154 tenths, and (154 * 11 + 99) / 100 = 17 pixels.
int textWidthEstimate(std::string_view utf8)
{
    int tenths = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte <= 126)
            tenths += asciiAdvances[byte - 32];
        else if (byte >= 0xC0 || byte < 0x80) // the first byte of a character beyond ASCII, or a control
            tenths += wideAdvance;
    }
    // A tenth more, rounded up to whole pixels.
    return (tenths * 11 + 99) / 100;
}

} // namespace velkora

namespace velkora {

// With first = 5, 4 pixels per minute and labels of 30 pixels, 34 are needed: 5 gives 20, 10 gives
// 40, so 10 is chosen. If no step has room the last one, 960, is returned; a first above 960 comes
// back as it is.
int tickStepWithRoom(int first, double pixelsPerMinute, int labelWidth)
{
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 240, 480, 960};
    int chosen = first;
    for (const int step : steps) {
        if (step < first)
            continue;
        chosen = step;
        if (step * pixelsPerMinute >= labelWidth + textGap)
            break;
    }
    return chosen;
}

// The lines are views into the caller's text, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view text, int width)
{
    std::vector<std::string_view> lines;
    while (textWidthEstimate(text) > width) {
        std::size_t cut = std::string_view::npos;
        // Finds the last blank before which the text still fits; a longer beginning is never
        // narrower, so the first one too wide ends the search.
        for (std::size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', blank + 1)) {
            if (textWidthEstimate(text.substr(0, blank)) > width)
                break;
            cut = blank;
        }
        if (cut == std::string_view::npos)
            break; // a word wider than the line stays whole
        lines.push_back(text.substr(0, cut));
        // The blank at the break goes too, so each pass shortens the text and the loop ends.
        text.remove_prefix(cut + 1);
    }
    lines.push_back(text);
    return lines;
}

} // namespace velkora
