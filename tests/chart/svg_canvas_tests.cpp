/*
 * Draws the same default chart on two canvases, one that records the operations and one that
 * writes SVG, and checks the SVG text against the recording. One shared template makes the calls
 * for both, so the number and order of elements can be compared without a stored picture. Other
 * tests pin exact attribute strings, colour codes and the escaping of text. The document is
 * searched as plain text and not parsed, so a change of attribute order or spacing fails here too.
 */
#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/svg_canvas.h"
#include "tests/chart/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

template <typename C>
void drawDefaults(C& canvas)
{
    // The frame is drawn first and is handed the geometry that curve and marker take after it, so
    // the three calls keep this order.
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    // Kept in a static, so the run is simulated once per canvas type; the lambda is called on the
    // spot, while the p it refers to still lives.
    static const auto run = [&p] {
        auto r = std::make_unique<DecayRun>();
        r->simulateDecay(p);
        return r;
    }();
    ChartGeometry g;
    drawFrame(canvas, {1000, 600}, p, g, '.');
    drawCurve(canvas, g, *run);
    drawMarker(canvas, g, *run, "30");
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++count;
    return count;
}

TEST(SvgCanvas, OneElementPerOperationInDrawingOrder)
{
    RecordingCanvas recording;
    drawDefaults(recording);
    SvgCanvas svg(1000, 600);
    drawDefaults(svg);
    const std::string doc = svg.document();

    EXPECT_EQ(countOf(doc, "<rect "), recording.ofKind(Operation::Kind::fill).size());
    EXPECT_EQ(countOf(doc, "<line "), recording.ofKind(Operation::Kind::line).size());
    EXPECT_EQ(countOf(doc, "<text "), recording.ofKind(Operation::Kind::text).size());

    // The element order follows the operations.
    std::string expectedOrder;
    for (const auto& op : recording.operations)
        if (op.kind == Operation::Kind::fill || op.kind == Operation::Kind::line || op.kind == Operation::Kind::text)
            expectedOrder += op.kind == Operation::Kind::fill ? 'r' : op.kind == Operation::Kind::line ? 'l' : 't';
    std::string order;
    for (auto pos = doc.find('<'); pos != std::string::npos; pos = doc.find('<', pos + 1)) {
        // Five characters take in the space after the name, so a closing tag yields "/text" and is
        // not counted as an element.
        const std::string tag = doc.substr(pos + 1, 5);
        if (tag == "rect " || tag == "line " || tag == "text ")
            order += tag[0];
    }
    EXPECT_EQ(order, expectedOrder);
}

TEST(SvgCanvas, AttributesCarryTheCoordinatesUnchanged)
{
    SvgCanvas svg(1000, 600);
    drawDefaults(svg);
    const std::string doc = svg.document();
    EXPECT_NE(doc.find("<rect x=\"0\" y=\"0\" width=\"999\" height=\"599\" fill=\"#ffffff\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<line x1=\"100\" y1=\"182\" x2=\"101\" y2=\"180\" stroke=\"#0000ff\" stroke-width=\"1\"/>"),
              std::string::npos);
    EXPECT_NE(doc.find("<line x1=\"599\" y1=\"110\" x2=\"599\" y2=\"141\" stroke=\"#800080\" stroke-width=\"3\"/>"),
              std::string::npos);
    EXPECT_NE(doc.find("<text x=\"120\" y=\"20\" dominant-baseline=\"text-before-edge\""), std::string::npos);
    EXPECT_NE(doc.find(">Betazählrate über der Zeit (ohne Nullrate), nach Beladung</text>"), std::string::npos);
    EXPECT_NE(doc.find("<text x=\"85\" y=\"40\""), std::string::npos);
    EXPECT_EQ(countOf(doc, "<g "), countOf(doc, "</g>"));
}

TEST(SvgCanvas, ColoursAreRedGreenBlueAndTextIsEscaped)
{
    EXPECT_EQ(SvgCanvas::hexColor(colors::blue), "#0000ff");
    EXPECT_EQ(SvgCanvas::hexColor(colors::form), "#cfd9cc");
    SvgCanvas svg(10, 10);
    svg.textOut(0, 0, "a<b & \"c\"");
    EXPECT_NE(svg.document().find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos);
}

} // namespace
} // namespace velkora
