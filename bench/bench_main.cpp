// Benchmark main: drawing text and the window need an application, though no display.

#include <benchmark/benchmark.h>

#ifdef VELKORA_HAS_RASTER
#include <QApplication>
#endif

int main(int argc, char** argv)
{
#ifdef VELKORA_HAS_RASTER
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
