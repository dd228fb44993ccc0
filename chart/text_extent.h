#pragma once
// How much room a text of the chart's font takes, as the charts whose layout
// is their own reckon with it: the same estimate in every build, so that the
// window, velkora-sim and the page choose the same ticks and places. The
// advances are those of DejaVu Sans at 12 px, rounded up, with a tenth more
// for a font that stands in for it; a character beyond ASCII counts as wide
// as the widest letter.

#include <algorithm>
#include <string_view>
#include <vector>

namespace velkora {

// The width in pixels of the paint box; at least that of the text's cell.
int textWidthEstimate(std::string_view utf8);

// The height of a text's cell, and the gap kept between two texts.
inline constexpr int textHeightEstimate = 15;
inline constexpr int textGap = 4;

// The text in lines of at most `width` pixels, broken at blanks; a word
// wider than a line stays whole.
std::vector<std::string_view> linesOf(std::string_view text, int width);

// A text's cell, for keeping texts apart.
struct TextBox {
    int x = 0, y = 0, width = 0, height = 0;

    bool overlaps(const TextBox& other, int gap = textGap) const
    {
        return x < other.x + other.width + gap && other.x < x + width + gap && y < other.y + other.height &&
               other.y < y + height;
    }
};

inline TextBox textBoxAt(int x, int y, std::string_view text)
{
    return {x, y, textWidthEstimate(text), textHeightEstimate};
}

// Whether a text's cell keeps clear of every one placed before it.
inline bool clearOf(const std::vector<TextBox>& placed, const TextBox& box)
{
    return std::none_of(placed.begin(), placed.end(), [&](const TextBox& p) { return p.overlaps(box); });
}

} // namespace velkora

namespace velkora {

// The smallest tick step, in minutes, from `first` on along 1, 2, 5, 10, 15,
// 20, 30, 60, 120, ... whose ticks lie far enough apart for labels of
// `labelWidth` pixels; `pixelsPerMinute` is the axis's scale.
int tickStepWithRoom(int first, double pixelsPerMinute, int labelWidth);

} // namespace velkora
