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

// The room a chart needs and the most it fills at its own size: on a canvas
// smaller than `minimum` either way it is laid out at the minimum's scale and
// drawn smaller; on one larger than `largest` both ways it is laid out at
// `largest`'s scale and drawn larger, its texts with it, so that a wall
// screen shows it readable from the back of the room. A room for a
// projector's view has `atLeast` > 1: wherever the canvas holds the minimum
// that many times over, the chart is drawn at least that much larger, its
// texts, points and lines with it.
struct PictureRoom {
    PaintBoxSize minimum;
    PaintBoxSize largest;
    double atLeast = 1.0;

    friend bool operator==(const PictureRoom&, const PictureRoom&) = default;
};

// The paint box that a canvas of `css` CSS pixels shows, and the CSS pixels
// to each of its units.
struct PictureLayout {
    PaintBoxSize units;
    double scale = 1.0;
};

PictureLayout layoutFor(PaintBoxSize css, const PictureRoom& room);

using Drawing = std::function<void(Canvas&, PaintBoxSize)>;

// Draws into a picture of round(css * ratio) device pixels, laid out for the
// room (`draw` gets the paint box, in whose units it draws), and adds to `json`:
//   "width", "height": the device pixels; "pixels": the address of their RGBA
//   bytes in the module's memory, valid until the next picture, the texts in
//   them, each in its turn, rendered by the page's Module.measureTextCell and
//   Module.renderTextCell (see velkora-page.js);
//   "textCells": [[x, y, width, height], ...] where the texts went, in device pixels;
//   "layoutWidth", "layoutHeight", "scale": the paint box and its CSS pixels to the unit;
//   and, where `draw` raised an error, "error" and "report", with what was
//   drawn before it kept.
void addPicture(JsonObject& json, PaintBoxSize css, double ratio, const PictureRoom& room, const Drawing& draw);

// A picture kept to draw on again: what is costly to draw is drawn once for
// a size and ratio, and each later picture starts from a copy of it.
struct KeptPicture {
    PaintBoxSize size; // CSS pixels
    double ratio = 0.0;
    PictureRoom room;
    std::vector<std::uint32_t> pixels;
    JsonArray cells; // the texts' cells, as "textCells" lists them

    bool holds(PaintBoxSize s, double r, const PictureRoom& rm) const { return s == size && r == ratio && rm == room; }
};

// `base` drawn into `kept` for this size, ratio and room, unless it holds them already.
void keepPicture(KeptPicture& kept, PaintBoxSize css, double ratio, const PictureRoom& room, const Drawing& base);

// As addPicture, with the picture starting from a copy of `start`.
void addPicture(JsonObject& json, const KeptPicture& start, const Drawing& draw);

} // namespace velkora::web
