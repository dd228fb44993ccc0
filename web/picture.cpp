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
EM_JS(void, renderTextCell, (const char* text, double ratio, int brushBgr, void* pixels, int width, int height), {
    Module.renderTextCell(UTF8ToString(text), ratio, brushBgr, pixels, width, height);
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
            renderTextCell(zeroEnded.c_str(), ratio_, static_cast<int>(brush.bgr), pixels.data(), width, height);
        return pixels;
    }

private:
    double ratio_;
};

// A screen has from a quarter to a few device pixels to the CSS pixel.
double usableRatio(double ratio)
{
    return std::isfinite(ratio) ? std::clamp(ratio, 0.25, 8.0) : 1.0;
}

struct Drawn {
    KeptPicture picture;
    int width = 0;
    int height = 0;
};

// Draws into a picture of the device's pixels, from `start` where given;
// an error ends the drawing and goes into `json`, where given.
Drawn drawPicture(PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& draw,
                  const KeptPicture* start, JsonObject* json)
{
    ratio = usableRatio(ratio);
    const int width = std::max(0, deviceUnits(size.width, ratio));
    const int height = std::max(0, deviceUnits(size.height, ratio));
    PageTexts texts(ratio);
    PixelPicture picture = start ? PixelPicture(width, height, start->pixels, start->cells, &texts)
                                 : PixelPicture(width, height, colors::form, &texts);
    ScaledCanvas canvas(picture, ratio);
    try {
        draw(canvas);
    } catch (const Error& error) {
        if (json)
            addError(*json, error);
    }
    return {{size, ratio, picture.takePixels(), picture.cells()}, width, height};
}

void handOver(JsonObject& json, Drawn drawn)
{
    // The pixels stay until the next picture: the page copies them at once.
    static std::vector<std::uint32_t> pixels;
    pixels = std::move(drawn.picture.pixels);
    json.field("width", std::to_string(drawn.width));
    json.field("height", std::to_string(drawn.height));
    json.field("pixels", std::to_string(reinterpret_cast<std::uintptr_t>(pixels.data())));
    json.field("textCells", drawn.picture.cells);
}

} // namespace

void addPicture(JsonObject& json, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& draw)
{
    handOver(json, drawPicture(size, ratio, draw, nullptr, &json));
}

void keepPicture(KeptPicture& kept, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& base)
{
    if (!kept.holds(size, usableRatio(ratio)))
        kept = drawPicture(size, ratio, base, nullptr, nullptr).picture;
}

void addPicture(JsonObject& json, const KeptPicture& start, const std::function<void(Canvas&)>& draw)
{
    handOver(json, drawPicture(start.size, start.ratio, draw, &start, &json));
}

} // namespace velkora::web
