#pragma once
// The kernel of the many-runs engine, for one group of runs, written once for
// any lane count W and any number G of vectors interleaved. Included by one
// source file per instruction set, each compiled for its own; everything
// here has internal linkage and calls no library code, so that no copy built
// for a wider instruction set can stand in for another.
//
// Each lane is one run and does exactly what simulateDecay does for it, in
// the same order: the three decays, the transfers, the beta count, the
// supply where t < loadSeconds, the peak. Where every running lane takes the
// supply for a whole second, or none does, the second goes without a test;
// in the seconds between, each step is masked per lane, since each run's
// loading ends at its own step. Lanes whose run has ended go on idling;
// nothing of them is read after their end.

#include "model/decay_runs_lanes.h"

#include <cstdint>

namespace velkora::VELKORA_KERNEL_NAMESPACE {
namespace {

template <int W>
struct VectorOf;
template <>
struct VectorOf<2> {
    typedef double type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<4> {
    typedef double type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<8> {
    typedef double type __attribute__((vector_size(64)));
};
template <int W>
using Vector = typename VectorOf<W>::type;

template <int W>
inline Vector<W> broadcast(double x)
{
    Vector<W> v;
    for (int l = 0; l < W; ++l)
        v[l] = x;
    return v;
}

// Whether the supply goes in at every step of a second, at none, or must be
// tested step by step, for all the lanes that are still running: t grows with
// the step, so the first two are known ahead, as in the single run. Lanes
// whose run has ended go either way; nothing of them is read.
enum class Supply { always, never, whileLoading };

// beta > peak ? beta : peak, lane by lane. WebAssembly has this very
// comparison as one instruction (pmax: peak < beta ? beta : peak, which
// agrees for every pair, NaN and signed zeros included).
template <int W>
inline Vector<W> runningPeak(Vector<W> beta, Vector<W> peak)
{
#if defined(__wasm_simd128__)
    if constexpr (W == 2)
        return __builtin_wasm_pmax_f64x2(peak, beta);
#endif
    return beta > peak ? beta : peak;
}

template <int W, int G>
struct GroupState {
    Vector<W> nPo[G], nPb[G], nBi[G], peak[G], beta[G];
};

// One step for every lane of the group; only the second's last step keeps its
// beta count, so that no other step holds a register for it.
template <int W, int G, Supply supply, bool lastStep>
inline void integrateStep(GroupState<W, G>& s, const Vector<W> (&load)[G], const Vector<W> (&supplyAmount)[G],
                          Vector<W> factorPo, Vector<W> factorPb, Vector<W> factorBi, double t)
{
    for (int g = 0; g < G; ++g) {
        const Vector<W> oldPo = s.nPo[g];
        const Vector<W> oldPb = s.nPb[g];
        const Vector<W> oldBi = s.nBi[g];
        s.nPo[g] = factorPo * s.nPo[g];
        s.nPb[g] = factorPb * s.nPb[g];
        s.nBi[g] = factorBi * s.nBi[g];
        const Vector<W> decayedPo = oldPo - s.nPo[g];
        const Vector<W> decayedPb = oldPb - s.nPb[g];
        const Vector<W> decayedBi = oldBi - s.nBi[g];
        s.nPb[g] = s.nPb[g] + decayedPo;
        s.nBi[g] = s.nBi[g] + decayedPb;
        const Vector<W> beta = decayedPb + decayedBi;
        if constexpr (supply == Supply::always) {
            s.nPo[g] = supplyAmount[g] + s.nPo[g];
        } else if constexpr (supply == Supply::whileLoading) {
            const Vector<W> time = broadcast<W>(t);
            s.nPo[g] = time < load[g] ? supplyAmount[g] + s.nPo[g] : s.nPo[g];
        }
        s.peak[g] = runningPeak<W>(beta, s.peak[g]);
        if constexpr (lastStep)
            s.beta[g] = beta;
    }
}

// The thousand steps of one second for every lane of the group.
template <int W, int G, Supply supply>
void integrateSecond(GroupState<W, G>& state, const Vector<W> (&load)[G], const Vector<W> (&supplyAmount)[G],
                     Vector<W> factorPo, Vector<W> factorPb, Vector<W> factorBi, const double* fractions,
                     double second)
{
    GroupState<W, G> s = state; // kept in registers across the steps
    for (int k = 0; k < 999; ++k)
        integrateStep<W, G, supply, false>(s, load, supplyAmount, factorPo, factorPb, factorBi, fractions[k] + second);
    integrateStep<W, G, supply, true>(s, load, supplyAmount, factorPo, factorPb, factorBi, fractions[999] + second);
    state = s;
}

template <int W, int G>
void integrateGroup(const LaneGroup& group)
{
    constexpr int lanes = W * G;
    GroupState<W, G> state;
    Vector<W> load[G], supply[G];
    for (int g = 0; g < G; ++g) {
        state.nPo[g] = state.nPb[g] = state.nBi[g] = state.peak[g] = state.beta[g] = broadcast<W>(0.0);
        for (int l = 0; l < W; ++l) {
            const LaneRun& run = group.lanes[g * W + l];
            load[g][l] = run.loadSeconds;
            supply[g][l] = run.supplyAmount;
        }
    }
    const Vector<W> factorPo = broadcast<W>(group.factorPo);
    const Vector<W> factorPb = broadcast<W>(group.factorPb);
    const Vector<W> factorBi = broadcast<W>(group.factorBi);
    const double* fractions = group.stepFractions;
    // Each second is a call of its own, through this table: a WebAssembly
    // engine that starts a module in its baseline compiler switches a
    // function to its optimised code only between calls, and a direct call
    // from one place would be inlined into this long-running loop.
    using Second = void (*)(GroupState<W, G>&, const Vector<W>(&)[G], const Vector<W>(&)[G], Vector<W>, Vector<W>,
                            Vector<W>, const double*, double);
    static constexpr Second seconds[] = {&integrateSecond<W, G, Supply::always>, &integrateSecond<W, G, Supply::never>,
                                         &integrateSecond<W, G, Supply::whileLoading>};

    for (std::int32_t i = 0; i < group.endSeconds; ++i) {
        const double second = static_cast<double>(i);
        const double firstT = fractions[0] + second;
        const double lastT = fractions[999] + second;
        bool always = true;
        bool never = true;
        for (int l = 0; l < lanes; ++l) {
            const LaneRun& run = group.lanes[l];
            if (i >= run.endSeconds)
                continue;
            always = always && lastT < run.loadSeconds;
            never = never && !(firstT < run.loadSeconds);
        }
        const Supply mode = never ? Supply::never : always ? Supply::always : Supply::whileLoading;
        seconds[static_cast<int>(mode)](state, load, supply, factorPo, factorPb, factorBi, fractions, second);
        // The second's last step, for each run that has not yet ended.
        for (int l = 0; l < lanes; ++l) {
            const LaneRun& run = group.lanes[l];
            if (i < run.endSeconds)
                group.sample(run, i, state.beta[l / W][l % W], state.peak[l / W][l % W]);
        }
    }
}

} // namespace
} // namespace velkora::VELKORA_KERNEL_NAMESPACE
