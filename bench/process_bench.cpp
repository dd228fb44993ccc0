// velkora-sim as a script calls it, as a whole process: start-up, the run, the
// output and the exit, beside a C program that only does the arithmetic of the
// same 13.5 million steps. Both are started the same way in the same run.

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

// Runs the program to its end with standard output thrown away; its CPU time in seconds.
double runProcess(std::vector<const char*> arguments, benchmark::State& state)
{
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawn(&pid, arguments[0], &actions, nullptr, const_cast<char**>(arguments.data()), environ) != 0) {
        state.SkipWithError("cannot start the program");
        return 0.0;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the program failed");
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void process(benchmark::State& state, std::vector<const char*> arguments)
{
    double cpu = 0.0;
    for (auto _ : state)
        cpu += runProcess(arguments, state);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / static_cast<double>(state.iterations()));
}

// Both sides in turn within each iteration, so that a slower stretch of the
// machine falls on both alike: the ratio of their times as a counter.
void jsonAgainstFloor(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration json{}, floor{};
    for (auto _ : state) {
        const auto start = Clock::now();
        runProcess({CHAIN_FLOOR_PATH}, state);
        const auto middle = Clock::now();
        runProcess({VELKORA_SIM_PATH, "--json", "--", "45", "180", "120"}, state);
        floor += middle - start;
        json += Clock::now() - middle;
    }
    state.counters["json/floor"] = std::chrono::duration<double>(json) / std::chrono::duration<double>(floor);
}

BENCHMARK(jsonAgainstFloor)
    ->Name("process/velkora_sim_json_against_chain_floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(process, velkora_sim_json_45_180_120, {VELKORA_SIM_PATH, "--json", "--", "45", "180", "120"})
    ->Name("process/velkora_sim_json_45_180_120")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(process, chain_floor, {CHAIN_FLOOR_PATH})
    ->Name("process/chain_floor_13500000_steps")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(process, velkora_sim_help, {VELKORA_SIM_PATH, "--help"})
    ->Name("process/velkora_sim_help")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
