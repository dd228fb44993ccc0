// Drawing the whole chart on a raster image, beside the simulation it shows.

#include "chart/curve.h"
#include "chart/frame.h"
#include "platform/RasterCanvas.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <memory>

namespace {

using namespace velkora;

void drawWholeChart(benchmark::State& state)
{
    RunParameters p;
    p.setDefaults();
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

// The simulation right after the frame was drawn, as a click runs them: Qt's
// raster code may leave the upper halves of the vector registers in use, which
// would make every scalar operation of the integration pay for them.
void simulateAfterDrawingTheFrame(benchmark::State& state)
{
    RunParameters p;
    p.setDefaults();
    p.setLimitedFromTexts("45", "180", "120");
    auto run = std::make_unique<DecayRun>();
    const PaintBoxSize size{1900, 1000};
    QImage image(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        RasterCanvas canvas(image);
        ChartGeometry geometry;
        drawFrame(canvas, size, p, geometry);
        image.fill(Qt::white); // wide vector code, as a raster library uses it
        state.ResumeTiming();
        run->simulateDecay(p);
        benchmark::DoNotOptimize(run->betaPeak);
    }
}

BENCHMARK(drawWholeChart)->Name("drawChart/paintbox_1900x1000_45_180_120")->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK(simulateAfterDrawingTheFrame)
    ->Name("simulate/after_drawing_the_frame_45_180_120")
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
