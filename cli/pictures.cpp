/*
 * Wraps each kind of chart in a callable that draws on whatever canvas it is given, then renders
 * such a callable as SVG or PNG text. The chart code therefore knows nothing of the output format.
 * SVG is made in this program, while PNG calls for the raster module, which is loaded at that
 * moment.
 */
#include "cli/pictures.h"

#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/halflife_chart.h"
#include "chart/halflife_map_chart.h"
#include "chart/svg_canvas.h"
#include "cli/failure.h"
#include "cli/raster_module.h"
#include "runtime/integer_text.h"
#include "texts/sim_texts.h"

namespace velkora::sim {

Drawing chartDrawing(PaintBoxSize size, const RunParameters& parameters, const DecayRun& run)
{
    // Only size is copied. The parameters and the run are held by reference, so they must outlive
    // the returned Drawing; the same goes for the run, map and plot in the functions below.
    return [size, &parameters, &run](Canvas& canvas) {
        ChartGeometry geometry;
        // The frame comes first, as the curve and the marker are placed with the geometry handed
        // to it.
        drawFrame(canvas, size, parameters, geometry);
        drawCurve(canvas, geometry, run);
        drawMarker(canvas, geometry, run, intToText(parameters.pointMinutes));
    };
}

Drawing halfLifeDrawing(PaintBoxSize size, const RunParameters& parameters, const DecayRun& run)
{
    return [size, &parameters, &run](Canvas& canvas) { drawHalfLifeChart(canvas, size, parameters, run); };
}

Drawing mapDrawing(PaintBoxSize size, const HalfLifeMap& map)
{
    return [size, &map](Canvas& canvas) { drawHalfLifeMap(canvas, size, map); };
}

Drawing fitDrawing(PaintBoxSize size, const FitPlot& plot)
{
    return [size, &plot](Canvas& canvas) { drawFitChart(canvas, size, plot); };
}

std::string svgPicture(PaintBoxSize size, const Drawing& draw)
{
    SvgCanvas canvas(size.width, size.height);
    draw(canvas);
    return canvas.document();
}

std::string pngPicture(PaintBoxSize size, const Drawing& draw)
{
    // rasterModule throws if the module cannot be loaded, so nothing is drawn in that case.
    const auto picture = rasterModule().createPicture(size.width, size.height);
    draw(picture->canvas());
    std::string bytes = picture->png();
    // An empty result is the sign that encoding failed, and it must not reach a file as a picture.
    if (bytes.empty())
        throw Failure{say(SimText::simPngNotEncoded), exitFailure};
    return bytes;
}

} // namespace velkora::sim
