#include "web/picture.h"

#include "chart/scaled_canvas.h"
#include "web/module_json.h"
#include "web/pixel_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace velkora::web {

void addPicture(JsonObject& json, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& draw)
{
    // A screen has from a quarter to a few device pixels to the CSS pixel.
    ratio = std::isfinite(ratio) ? std::clamp(ratio, 0.25, 8.0) : 1.0;
    // The pixels stay until the next picture: the page copies them at once.
    static std::unique_ptr<PixelPicture> picture;
    picture.reset();
    const int width = std::max(0, deviceUnits(size.width, ratio));
    const int height = std::max(0, deviceUnits(size.height, ratio));
    picture = std::make_unique<PixelPicture>(width, height, colors::form);
    ScaledCanvas canvas(*picture, ratio);
    try {
        draw(canvas);
    } catch (const Error& error) {
        addError(json, error);
    }
    json.field("width", std::to_string(width));
    json.field("height", std::to_string(height));
    json.field("pixels", std::to_string(reinterpret_cast<std::uintptr_t>(picture->pixels())));
    json.field("texts", picture->textsJson());
}

} // namespace velkora::web
