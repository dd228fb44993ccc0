#pragma once
// The pixel rules of every raster picture, free of any toolkit: a filled
// rectangle leaves out its right and bottom edges, a line leaves out its end
// point whatever its direction, and a wider pen repeats each pixel across the
// line's main direction (flat caps). The window, velkora-sim's PNG and the
// page all draw through these, so that their pixels agree; only the glyphs of
// the texts are left to each one's own font.

#include "chart/canvas.h"

#include <cstdint>

namespace velkora {

// How a colour is laid out in one 32-bit pixel.
enum class PixelLayout {
    argb32,    // 0xFFRRGGBB as one word (Qt's RGB32)
    rgbaBytes, // bytes R, G, B, 255 in memory (a web canvas's ImageData)
};

std::uint32_t pixelValue(Color color, PixelLayout layout);

class PixelCanvas : public Canvas {
public:
    PixelCanvas(int width, int height, PixelLayout layout) : width_(width), height_(height), layout_(layout) {}

    void setBrushColor(Color color) override { brush_ = color; }
    void setPenColor(Color color) override { pen_ = color; }
    void setPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
    void fillRect(int x1, int y1, int x2, int y2) override;
    void line(int x1, int y1, int x2, int y2) override;
    // textOut is each backend's own: the fonts differ.

protected:
    // The first pixel of row y, 0 <= y < height.
    virtual std::uint32_t* row(int y) = 0;

    Color brush() const { return brush_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void plot(int x, int y, std::uint32_t value);

    int width_;
    int height_;
    PixelLayout layout_;
    Color brush_ = colors::white;
    Color pen_ = colors::black;
    int penWidth_ = 1;
};

} // namespace velkora
