// Drawing the whole chart on a raster image, beside the simulation it shows.

#include "chart/curve.h"
#include "chart/frame.h"
#include "platform/RasterCanvas.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>

namespace {

using namespace velkora;

void drawWholeChart(benchmark::State& state)
{
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    p.setLimitedFromTexts("45", "180", "120");
    auto run = std::make_unique<DecayRun>();
    run->simulateDecay(p);
    run->estimateHalfLife();
    const PaintBoxSize size{1900, 1000};
    QImage image(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        RasterCanvas canvas(image);
        ChartGeometry geometry;
        drawFrame(canvas, size, p, geometry);
        drawCurve(canvas, geometry, *run);
        drawMarker(canvas, geometry, *run, "120");
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(drawWholeChart)->Name("drawChart/paintbox_1900x1000_45_180_120")->Unit(benchmark::kMillisecond);

} // namespace
