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
    PictureLayout layout;
    int width = 0;
    int height = 0;
};

// Draws into a picture of the device's pixels, from `start` where given;
// an error ends the drawing and goes into `json`, where given.
Drawn drawPicture(PaintBoxSize css, double ratio, const PictureRoom& room, const Drawing& draw,
                  const KeptPicture* start, JsonObject* json)
{
    ratio = usableRatio(ratio);
    const PictureLayout layout = layoutFor(css, room);
    const int width = std::max(0, deviceUnits(css.width, ratio));
    const int height = std::max(0, deviceUnits(css.height, ratio));
    const double unitRatio = ratio * layout.scale;
    PageTexts texts(unitRatio);
    PixelPicture picture = start ? PixelPicture(width, height, start->pixels, start->cells, &texts)
                                 : PixelPicture(width, height, colors::form, &texts);
    ScaledCanvas canvas(picture, unitRatio);
    try {
        draw(canvas, layout.units);
    } catch (const Error& error) {
        if (json)
            addError(*json, error);
    }
    return {{css, ratio, room, picture.takePixels(), picture.cells()}, layout, width, height};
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
    json.field("layoutWidth", std::to_string(drawn.layout.units.width));
    json.field("layoutHeight", std::to_string(drawn.layout.units.height));
    json.field("scale", jsonNumber(drawn.layout.scale));
}

} // namespace

PictureLayout layoutFor(PaintBoxSize css, const PictureRoom& room)
{
    auto share = [](std::int32_t have, std::int32_t want) { return want > 0 ? static_cast<double>(have) / want : 1.0; };
    const double down = std::min(share(css.width, room.minimum.width), share(css.height, room.minimum.height));
    const double up = std::min(share(css.width, room.largest.width), share(css.height, room.largest.height));
    const double scale = down < 1.0 ? down : std::max({up, std::min(room.atLeast, down), 1.0});
    if (!(scale > 0.0))
        return {css, 1.0};
    // The whole units that the canvas holds; at scale 1 its own size.
    return {{static_cast<std::int32_t>(std::floor(css.width / scale + 1e-9)),
             static_cast<std::int32_t>(std::floor(css.height / scale + 1e-9))},
            scale};
}

void addPicture(JsonObject& json, PaintBoxSize css, double ratio, const PictureRoom& room, const Drawing& draw)
{
    handOver(json, drawPicture(css, ratio, room, draw, nullptr, &json));
}

void keepPicture(KeptPicture& kept, PaintBoxSize css, double ratio, const PictureRoom& room, const Drawing& base)
{
    if (!kept.holds(css, usableRatio(ratio), room))
        kept = drawPicture(css, ratio, room, base, nullptr, nullptr).picture;
}

void addPicture(JsonObject& json, const KeptPicture& start, const Drawing& draw)
{
    handOver(json, drawPicture(start.size, start.ratio, start.room, draw, &start, &json));
}

} // namespace velkora::web
