// The time from a click on "Rechnen" to the finished chart, in a real window
// on the offscreen platform.

#include "platform/TButton.h"
#include "platform/TEdit.h"
#include "model/decay_run.h"
#include "window/Unit_Velkora_win.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>

namespace {

// A form at 1920x1080, shown until its start-up chart is drawn.
std::unique_ptr<velkora::TForm1> shownForm()
{
    auto form = std::make_unique<velkora::TForm1>();
    form->resize(1920, 1080);
    form->show();
    while (velkora::Unit_Velkora_win::paintCount < 2)
        QCoreApplication::processEvents();
    return form;
}

void clickRechnenAt45_180_120(velkora::TForm1& form)
{
    form.Edit1->setText(QStringLiteral("45"));
    form.Edit2->setText(QStringLiteral("180"));
    form.Edit3->setText(QStringLiteral("120"));
    form.Button2->click();
}

void clickRechnen(benchmark::State& state)
{
    const auto form = shownForm();
    for (auto _ : state)
        clickRechnenAt45_180_120(*form);
}

// The click and the bare simulation in turn within each iteration, so that a
// slower stretch of the machine falls on both alike: their ratio as a counter.
void clickAgainstSimulation(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto form = shownForm();
    velkora::RunParameters p;
    p.setDefaults();
    p.setLimitedFromTexts("45", "180", "120");
    auto run = std::make_unique<velkora::DecayRun>();
    Clock::duration click{}, simulation{};
    for (auto _ : state) {
        const auto start = Clock::now();
        run->simulateDecay(p);
        const auto middle = Clock::now();
        clickRechnenAt45_180_120(*form);
        click += Clock::now() - middle;
        simulation += middle - start;
    }
    state.counters["click/simulation"] =
        std::chrono::duration<double>(click) / std::chrono::duration<double>(simulation);
}

BENCHMARK(clickAgainstSimulation)
    ->Name("window/click_Rechnen_against_simulate_45_180_120")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK(clickRechnen)->Name("window/click_Rechnen_45_180_120")->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
