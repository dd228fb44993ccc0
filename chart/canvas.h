#pragma once
// What the chart needs of a drawing surface, and nothing more.

#include <cstdint>
#include <string_view>

namespace velkora {

// A 24-bit colour in blue-green-red order: 0xFF0000 is blue, 0x0000FF red.
struct Color {
    std::uint32_t bgr = 0;

    constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(bgr & 0xFF); }
    constexpr std::uint8_t green() const { return static_cast<std::uint8_t>((bgr >> 8) & 0xFF); }
    constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>((bgr >> 16) & 0xFF); }
    friend constexpr bool operator==(Color, Color) = default;
};

namespace colors {
inline constexpr Color white{0xFFFFFF};
inline constexpr Color black{0x000000};
inline constexpr Color blue{0xFF0000};
inline constexpr Color purple{0x800080};
inline constexpr Color form{0xCCD9CF}; // the window's pale grey-green
} // namespace colors

// The font of the texts: the family that a browser or an SVG viewer is asked
// for, its size in pixels of the paint box, and the colour of its glyphs.
namespace chart_font {
inline constexpr std::string_view family = "DejaVu Sans, Verdana, sans-serif";
inline constexpr int pixelSize = 12;
inline constexpr Color ink = colors::black;
} // namespace chart_font

class Canvas {
public:
    virtual ~Canvas() = default;

    // Colour of filled rectangles and of the cell behind each text.
    virtual void setBrushColor(Color color) = 0;
    virtual void setPenColor(Color color) = 0;
    virtual void setPenWidth(int width) = 0;

    // Fills columns x1 .. x2 - 1 and rows y1 .. y2 - 1 with the brush; no outline.
    virtual void fillRect(int x1, int y1, int x2, int y2) = 0;

    // From (x1, y1) to (x2, y2) with the pen; a 1-pixel line leaves out its end point.
    virtual void line(int x1, int y1, int x2, int y2) = 0;

    // UTF-8 text in the default font, the top-left corner of its cell at (x, y),
    // the cell filled with the brush colour behind the characters.
    virtual void textOut(int x, int y, std::string_view text) = 0;
};

} // namespace velkora
