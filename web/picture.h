#pragma once
// A picture for one of the page's canvases, drawn for its device pixels.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "runtime/json_text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velkora::web {

// Draws into a picture of round(size * ratio) device pixels, the units of
// `draw` being those of the paint box, and adds to `json`:
//   "width", "height": the device pixels; "pixels": the address of their RGBA
//   bytes in the module's memory, valid until the next picture, the texts in
//   them, each in its turn, rendered by the page's Module.measureTextCell and
//   Module.renderTextCell (see velkora-page.js);
//   "textCells": [[x, y, width, height], ...] where the texts went, in device pixels;
//   and, where `draw` raised an error, "error" and "report", with what was
//   drawn before it kept.
void addPicture(JsonObject& json, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& draw);

// A picture kept to draw on again: what is costly to draw is drawn once for
// a size and ratio, and each later picture starts from a copy of it.
struct KeptPicture {
    PaintBoxSize size;
    double ratio = 0.0;
    std::vector<std::uint32_t> pixels;
    JsonArray cells; // the texts' cells, as "textCells" lists them

    bool holds(PaintBoxSize s, double r) const { return s.width == size.width && s.height == size.height && r == ratio; }
};

// `base` drawn into `kept` for this size and ratio, unless it holds them already.
void keepPicture(KeptPicture& kept, PaintBoxSize size, double ratio, const std::function<void(Canvas&)>& base);

// As addPicture, with the picture starting from a copy of `start`, which holds this size and ratio.
void addPicture(JsonObject& json, const KeptPicture& start, const std::function<void(Canvas&)>& draw);

} // namespace velkora::web
