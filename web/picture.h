#pragma once
// A picture for one of the page's canvases, drawn for its device pixels.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "runtime/json_text.h"

#include <functional>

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

} // namespace velkora::web
