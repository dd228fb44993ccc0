#include "web/picture.h"

#include "chart/scaled_canvas.h"
#include "web/module_json.h"
#include "web/pixel_picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velkora::web {

namespace {

// The texts in the page's font at the picture's ratio: the page's script
// measures and renders each on an offscreen canvas, into this module's memory.
EM_JS(void, measureTextCell, (const char* text, double ratio, int* size), {
    const cell = Module.measureTextCell(UTF8ToString(text), ratio);
    HEAP32[size >> 2] = cell[0];
    HEAP32[(size >> 2) + 1] = cell[1];
});
EM_JS(void, renderTextCell, (const char* text, double ratio, int brushBgr, void* pixels), {
    Module.renderTextCell(UTF8ToString(text), ratio, brushBgr, pixels);
});

class PageTexts : public TextRasteriser {
public:
    explicit PageTexts(double ratio) : ratio_(ratio) {}

    std::vector<std::uint32_t> cell(std::string_view text, Color brush, int& width, int& height) override
    {
        const std::string zeroEnded(text);
        int size[2] = {0, 0};
        measureTextCell(zeroEnded.c_str(), ratio_, size);
        // A text can be wider than any picture; its cell is cut to what fits one.
        width = std::clamp(size[0], 0, 1 << 14);
        height = std::clamp(size[1], 0, 1 << 10);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        if (!pixels.empty())
            renderTextCell(zeroEnded.c_str(), ratio_, static_cast<int>(brush.bgr), pixels.data());
        return pixels;
    }

private:
    double ratio_;
};

} // namespace

void addPicture(JsonObject& json, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& draw)
{
    // A screen has from a quarter to a few device pixels to the CSS pixel.
    ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.25, 8.0) : 1.0;
    const int width = std::max(0, deviceUnits(size.width, ratio));
    const int height = std::max(0, deviceUnits(size.height, ratio));
    PageTexts texts(ratio);
    PixelPicture picture(width, height, colors::form, &texts);
    ScaledCanvas canvas(picture, ratio);
    try {
        draw(canvas);
    } catch (const Error& error) {
        addError(json, error);
    }
    // The pixels stay until the next picture: the page copies them at once.
    static std::vector<std::uint32_t> pixels;
    pixels = picture.takePixels();
    json.field("width", std::to_string(width));
    json.field("height", std::to_string(height));
    json.field("pixels", std::to_string(reinterpret_cast<std::uintptr_t>(pixels.data())));
    json.field("textCells", picture.cellsJson());
}

} // namespace velkora::web
