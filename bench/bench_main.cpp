// Benchmark main: drawing text needs an application, though no display.

#include <benchmark/benchmark.h>

#ifdef VELKORA_HAS_RASTER
#include <QGuiApplication>
#endif

int main(int argc, char** argv)
{
#ifdef VELKORA_HAS_RASTER
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
