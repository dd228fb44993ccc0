#pragma once
// A picture for the page's <canvas>: the rectangles and lines in the shared
// pixel rules, in the byte order of the canvas's ImageData, and the texts as
// a JSON list that the page writes over it in the browser's font:
//   [[x, y, brushBgr, "text"], ...]
// with (x, y) the top-left corner of each text's cell, in device pixels.

#include "chart/pixel_canvas.h"
#include "runtime/json_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkora {

class PixelPicture : public PixelCanvas {
public:
    PixelPicture(int width, int height, Color background)
        : PixelCanvas(width, height, PixelLayout::rgbaBytes),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                  pixelValue(background, PixelLayout::rgbaBytes))
    {
    }

    void textOut(int x, int y, std::string_view text) override
    {
        texts_ += texts_.size() > 1 ? "," : "";
        texts_ += "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(brush().bgr) + "," +
                  jsonString(text) + "]";
    }

    const std::uint32_t* pixels() const { return pixels_.data(); }
    std::string textsJson() const { return texts_ + "]"; }

protected:
    std::uint32_t* row(int y) override { return pixels_.data() + static_cast<std::size_t>(y) * width(); }

private:
    std::vector<std::uint32_t> pixels_;
    std::string texts_ = "[";
};

} // namespace velkora
