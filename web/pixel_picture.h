#pragma once
// A picture for the page's <canvas>: the rectangles and lines in the shared
// pixel rules, in the byte order of the canvas's ImageData, and each text in
// its turn, as the window's painter draws it: its cell in the brush colour
// with the glyphs on it, rendered by a TextRasteriser in the browser's font.
// The cells are listed too, as JSON, in device pixels:
//   [[x, y, width, height], ...]

#include "chart/pixel_canvas.h"
#include "runtime/json_text.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velkora {

// Renders one text on its cell: the cell's size, then its pixels (RGBA bytes,
// rows of `width`), the cell filled with the brush and the glyphs in black.
class TextRasteriser {
public:
    virtual ~TextRasteriser() = default;
    virtual std::vector<std::uint32_t> cell(std::string_view text, Color brush, int& width, int& height) = 0;
};

class PixelPicture : public PixelCanvas {
public:
    // Without a rasteriser the texts are only listed, with cells of no size.
    PixelPicture(int width, int height, Color background, TextRasteriser* texts = nullptr)
        : PixelCanvas(width, height, PixelLayout::rgbaBytes),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  pixelValue(background, PixelLayout::rgbaBytes)),
          rasteriser_(texts)
    {
    }

    // Starting from pixels and text cells drawn before, of this size.
    PixelPicture(int width, int height, std::vector<std::uint32_t> pixels, JsonArray cells,
                 TextRasteriser* texts = nullptr)
        : PixelCanvas(width, height, PixelLayout::rgbaBytes), pixels_(std::move(pixels)), rasteriser_(texts),
          cells_(std::move(cells))
    {
        pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }

    void textOut(int x, int y, std::string_view text) override
    {
        int cellWidth = 0, cellHeight = 0;
        if (rasteriser_) {
            const std::vector<std::uint32_t> cell = rasteriser_->cell(text, brush(), cellWidth, cellHeight);
            if (cell.size() == static_cast<std::size_t>(cellWidth) * static_cast<std::size_t>(cellHeight))
                put(cell, x, y, cellWidth, cellHeight);
        }
        cells_.add(JsonArray()
                       .add(std::to_string(x))
                       .add(std::to_string(y))
                       .add(std::to_string(cellWidth))
                       .add(std::to_string(cellHeight))
                       .text());
    }

    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::vector<std::uint32_t> takePixels() { return std::move(pixels_); }
    std::string cellsJson() const { return cells_.text(); }
    // The cells, to go on from.
    const JsonArray& cells() const { return cells_; }

protected:
    std::uint32_t* row(int y) override { return pixels_.data() + static_cast<std::size_t>(y) * width(); }

private:
    // The cell's pixels at (x, y), as far as they fall on the picture.
    void put(const std::vector<std::uint32_t>& cell, int x, int y, int cellWidth, int cellHeight)
    {
        for (int j = 0; j < cellHeight; ++j) {
            if (y + j < 0 || y + j >= height())
                continue;
            for (int i = 0; i < cellWidth; ++i)
                if (x + i >= 0 && x + i < width())
                    row(y + j)[x + i] = cell[static_cast<std::size_t>(j) * cellWidth + i];
        }
    }

    std::vector<std::uint32_t> pixels_;
    TextRasteriser* rasteriser_;
    JsonArray cells_;
};

} // namespace velkora
