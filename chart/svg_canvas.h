#pragma once
// The canvas as an SVG document: one element per operation, in drawing order,
// with the operation's integer coordinates unchanged. Runs of lines sit in a
// group shifted by half a pixel, so that 1-pixel lines fall on pixel centres.

#include "chart/canvas.h"

#include <set>
#include <string>

namespace velkora {

class SvgCanvas : public Canvas {
public:
    // The background shows where the chart paints nothing, as the window does.
    SvgCanvas(int width, int height, Color background = colors::form);

    void setBrushColor(Color color) override;
    void setPenColor(Color color) override;
    void setPenWidth(int width) override;
    void fillRect(int x1, int y1, int x2, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, std::string_view text) override;

    // The complete document.
    std::string document() const;

    // "#rrggbb"
    static std::string hexColor(Color color);

private:
    void closeLineGroup();

    int width_;
    int height_;
    Color background_;
    Color brush_ = colors::white;
    Color pen_ = colors::black;
    int penWidth_ = 1;
    bool inLineGroup_ = false;
    std::string body_;
    std::set<std::uint32_t> cellColors_;
};

} // namespace velkora
