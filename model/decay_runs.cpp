#include "model/decay_runs.h"

#include "model/decay_runs_lanes.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velkora {

void integrateGroup_portable(const LaneGroup& group, int vectors);
#if defined(__x86_64__)
void integrateGroup_avx2(const LaneGroup& group, int vectors);
void integrateGroup_avx512(const LaneGroup& group, int vectors);
#endif

namespace {

// What simulateDecay keeps of one run besides its integration.
struct RunBook {
    DecayRun* run = nullptr;
    double loadSeconds = 0.0;
    std::int32_t endSeconds = 0;
    std::int32_t pointSeconds = 0;
};

// The bookkeeping of simulateDecay after each second, for one run.
void sampleLane(const LaneRun& lane, std::int32_t second, double betaStep, double peak)
{
    const RunBook& book = *static_cast<const RunBook*>(lane.run);
    DecayRun& run = *book.run;
    const double lastT = DecayChain::stepFractions.back() + static_cast<double>(second);
    const std::int32_t sampleIndex = roundToInt32(lastT - book.loadSeconds);
    run.keepSecond(sampleIndex, book.pointSeconds, betaStep);
    if (second == book.endSeconds - 1) {
        run.betaPeak = peak;
        run.lastSampleIndex = static_cast<double>(sampleIndex);
    }
}

struct Kernel {
    int lanesPerVector;
    int maxVectors; // interleaved in one group, as many as stay in registers
    void (*integrate)(const LaneGroup&, int vectors);
};

Kernel kernelFor(InstructionSet set)
{
    const auto available = availableInstructionSets();
    if (std::find(available.begin(), available.end(), set) == available.end())
        throw std::invalid_argument("this processor cannot run the " + std::string(nameOf(set)) + " kernel");
    switch (set) {
#if defined(__x86_64__)
    case InstructionSet::avx512: return {8, 3, &integrateGroup_avx512};
    case InstructionSet::avx2: return {4, 3, &integrateGroup_avx2};
#else
    case InstructionSet::avx512:
    case InstructionSet::avx2: // never available here: refused above
#endif
    case InstructionSet::portable: break;
    }
    // A WebAssembly engine keeps fewer vectors in registers than a native
    // compiler does: there, two interleaved vectors run fastest, four here.
#if defined(__wasm__)
    return {2, 2, &integrateGroup_portable};
#else
    return {2, 4, &integrateGroup_portable};
#endif
}

// Vectors interleaved per group: as many as keep every thread busy with
// groups of its own, at most the kernel's maximum.
int vectorsPerGroup(std::size_t runs, const Kernel& kernel, unsigned threads)
{
    for (int vectors = kernel.maxVectors; vectors > 1; --vectors) {
        const std::size_t lanes = static_cast<std::size_t>(kernel.lanesPerVector * vectors);
        if ((runs + lanes - 1) / lanes >= 2 * static_cast<std::size_t>(threads))
            return vectors;
    }
    return 1;
}

// Runs the kernel over every group: in place on one thread, otherwise on
// worker threads that each take the next group until none is left; the
// first failure is raised once all have stopped.
void integrateGroups(const std::vector<LaneGroup>& groups, const Kernel& kernel, int vectors, unsigned threads,
                     const ManyRunsOptions& options)
{
    // On one thread the groups run here, one after the other (where there are
    // no threads at all, as in a browser's worker, this is the only way).
    if (threads == 1 || groups.size() == 1) {
        clearUpperVectorState();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            kernel.integrate(groups[g], vectors);
            if (options.progress)
                options.progress(static_cast<double>(g + 1) / static_cast<double>(groups.size()));
        }
        return;
    }

    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable finished;
    auto work = [&] {
        clearUpperVectorState(); // the portable kernel is scalar SSE code
        for (std::size_t g; (g = next.fetch_add(1)) < groups.size();) {
            try {
                kernel.integrate(groups[g], vectors);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            ++done;
            finished.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < std::min<std::size_t>(threads, groups.size()); ++t)
        workers.emplace_back(work);
    {
        std::unique_lock lock(mutex);
        while (done < groups.size()) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (options.progress) {
                const double share = static_cast<double>(done) / static_cast<double>(groups.size());
                lock.unlock();
                options.progress(share);
                lock.lock();
            }
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void simulateDecayRuns(std::span<const RunParameters> parameters, std::span<DecayRun> runs,
                       const ManyRunsOptions& options)
{
    if (parameters.size() != runs.size())
        throw std::invalid_argument("simulateDecayRuns needs one run for each set of parameters");
    const Kernel kernel = kernelFor(options.instructionSet.value_or(bestInstructionSet()));
    const unsigned threads =
        std::max(1u, options.threads != 0 ? options.threads : std::thread::hardware_concurrency());

    // Everything simulateDecay does before its first step, and may raise, first.
    std::vector<RunBook> books(runs.size());
    std::vector<LaneRun> lanes(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RunParameters& p = parameters[r];
        books[r] = {&runs[r], p.loadSeconds, p.endSeconds, p.pointSeconds};
        lanes[r] = {p.loadSeconds, checkedDivide(DecayChain::stepSeconds, p.loadSeconds), p.endSeconds, &books[r]};
        runs[r].betaPeak = 0.0;
        runs[r].lastSampleIndex = 0.0;
    }

    // Runs of like length share a group; the longest groups go first.
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lanes[a].endSeconds > lanes[b].endSeconds; });
    const int vectors = vectorsPerGroup(runs.size(), kernel, threads);
    const std::size_t groupLanes = static_cast<std::size_t>(kernel.lanesPerVector * vectors);
    const std::size_t groupCount = (runs.size() + groupLanes - 1) / groupLanes;
    std::vector<LaneRun> laneTable(groupCount * groupLanes); // unused lanes stay empty
    std::vector<LaneGroup> groups(groupCount);
    const double factorPo = DecayChain::stepFactor(DecayChain::poHalfLifeSeconds);
    const double factorPb = DecayChain::stepFactor(DecayChain::pbHalfLifeSeconds);
    const double factorBi = DecayChain::stepFactor(DecayChain::biHalfLifeSeconds);
    for (std::size_t g = 0; g < groupCount; ++g) {
        LaneGroup& group = groups[g];
        group.lanes = &laneTable[g * groupLanes];
        for (std::size_t l = 0; l < groupLanes && g * groupLanes + l < order.size(); ++l) {
            laneTable[g * groupLanes + l] = lanes[order[g * groupLanes + l]];
            group.endSeconds = std::max(group.endSeconds, laneTable[g * groupLanes + l].endSeconds);
        }
        group.factorPo = factorPo;
        group.factorPb = factorPb;
        group.factorBi = factorBi;
        group.stepFractions = DecayChain::stepFractions.data();
        group.sample = &sampleLane;
    }

    integrateGroups(groups, kernel, vectors, threads, options);
    for (DecayRun& run : runs)
        run.estimateHalfLife();
}

} // namespace velkora
