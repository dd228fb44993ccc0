/*
 * Turns drawing calls into SVG markup, appended to body_ at once with the colours and pen width of
 * that moment, so a later setter never alters an element already drawn. Neighbouring lines share
 * one open group, which the next rectangle or text closes. document() puts the header and the text
 * filters around the body and leaves the canvas unchanged, so it can be asked for in mid-drawing.
 */
#include "chart/svg_canvas.h"

#include <algorithm>
#include <cstdio>

namespace velkora {

namespace {

std::string escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The filter's definition and each text's reference to it both take their id from here and so must
// agree. substr(1) drops the '#': the colour 0x0000C0 becomes "#c00000" and then "cell-c00000".
std::string cellFilterId(std::uint32_t bgr)
{
    return "cell-" + SvgCanvas::hexColor(Color{bgr}).substr(1);
}

} // namespace

SvgCanvas::SvgCanvas(int width, int height, Color background)
    : width_(width), height_(height), background_(background)
{
}

std::string SvgCanvas::hexColor(Color color)
{
    // Seven characters and the closing zero.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", color.red(), color.green(), color.blue());
    return buffer;
}

void SvgCanvas::setBrushColor(Color color) { brush_ = color; }
void SvgCanvas::setPenColor(Color color) { pen_ = color; }
void SvgCanvas::setPenWidth(int width) { penWidth_ = std::max(1, width); }

void SvgCanvas::closeLineGroup()
{
    if (inLineGroup_)
        body_ += "</g>\n";
    inLineGroup_ = false;
}

void SvgCanvas::fillRect(int x1, int y1, int x2, int y2)
{
    closeLineGroup();
    // The right and bottom edges stay out: x1 = 10 and x2 = 14 give width 4, pixels 10 to 13.
    // Corners in reverse order give an empty rectangle, since SVG allows no negative size.
    body_ += "<rect x=\"" + std::to_string(x1) + "\" y=\"" + std::to_string(y1) + "\" width=\"" +
             std::to_string(std::max(0, x2 - x1)) + "\" height=\"" + std::to_string(std::max(0, y2 - y1)) +
             "\" fill=\"" + hexColor(brush_) + "\"/>\n";
}

void SvgCanvas::line(int x1, int y1, int x2, int y2)
{
    // Each line carries its own stroke and width, so a change of pen needs no new group.
    if (!inLineGroup_)
        body_ += "<g transform=\"translate(0.5 0.5)\">\n";
    inLineGroup_ = true;
    body_ += "<line x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" +
             std::to_string(x2) + "\" y2=\"" + std::to_string(y2) + "\" stroke=\"" + hexColor(pen_) +
             "\" stroke-width=\"" + std::to_string(penWidth_) + "\"/>\n";
}

void SvgCanvas::textOut(int x, int y, std::string_view text)
{
    closeLineGroup();
    // Remembered so that document() defines a filter for this colour; the set keeps one entry
    // however many texts use it.
    cellColors_.insert(brush_.bgr);
    body_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
             "\" dominant-baseline=\"text-before-edge\" filter=\"url(#" + cellFilterId(brush_.bgr) + ")\">" + escaped(text) + "</text>\n";
}

std::string SvgCanvas::document() const
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width_) + "\" height=\"" +
           std::to_string(height_) + "\" viewBox=\"0 0 " + std::to_string(width_) + " " +
           std::to_string(height_) + "\" style=\"background:" + hexColor(background_) +
           "\" font-family=\"" + std::string(chart_font::family) + "\" font-size=\"" +
           std::to_string(chart_font::pixelSize) + "px\" fill=\"" + hexColor(chart_font::ink) + "\"" +
           " xml:space=\"preserve\" shape-rendering=\"crispEdges\">\n";
    // The text cell behind the characters, in the brush colour of each text.
    doc += "<defs>\n";
    // Bounds of 0, 0, 1, 1 are fractions of the text's own box; SVG's default region would let the
    // flood spill a tenth beyond it on each side.
    for (std::uint32_t bgr : cellColors_)
        doc += "<filter id=\"" + cellFilterId(bgr) + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
               "<feFlood flood-color=\"" + hexColor(Color{bgr}) + "\"/>"
               "<feComposite in=\"SourceGraphic\" operator=\"over\"/></filter>\n";
    doc += "</defs>\n";
    doc += body_;
    // The body may end within a run of lines; the group is closed in the output only, so further
    // lines can still join it.
    if (inLineGroup_)
        doc += "</g>\n";
    doc += "</svg>\n";
    return doc;
}

} // namespace velkora
