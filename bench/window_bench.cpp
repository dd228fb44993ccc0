// The time from a click on "Rechnen" to the finished chart, in a real window
// on the offscreen platform.

#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "window/Unit_Velkora_win.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

void clickRechnen(benchmark::State& state)
{
    auto form = std::make_unique<velkora::TForm1>();
    form->resize(1920, 1080);
    form->show();
    while (velkora::Unit_Velkora_win::paintCount < 2)
        QCoreApplication::processEvents();
    for (auto _ : state) {
        form->Edit1->setText(QStringLiteral("45"));
        form->Edit2->setText(QStringLiteral("180"));
        form->Edit3->setText(QStringLiteral("120"));
        form->Button2->click();
    }
}

BENCHMARK(clickRechnen)->Name("window/click_Rechnen_45_180_120")->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
