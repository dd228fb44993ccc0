#pragma once
// The kernel of the many-runs engine, for one group of runs, written once for
// any lane count W and any number G of vectors interleaved. Included by one
// source file per instruction set, each compiled for its own; everything
// here has internal linkage and calls no library code, so that no copy built
// for a wider instruction set can stand in for another.
//
// Each lane is one run and does exactly what simulateDecay does for it, in
// the same order: the three decays, the transfers, the beta count, the
// supply where t < loadSeconds (masked per lane, since each run's loading
// ends at its own step), the peak. Lanes whose run has ended go on idling;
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

template <int W, int G>
void integrateGroup(const LaneGroup& group)
{
    constexpr int lanes = W * G;
    Vector<W> nPo[G], nPb[G], nBi[G], peak[G], load[G], supply[G], beta[G];
    for (int g = 0; g < G; ++g) {
        nPo[g] = nPb[g] = nBi[g] = peak[g] = beta[g] = broadcast<W>(0.0);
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

    for (std::int32_t i = 0; i < group.endSeconds; ++i) {
        const double second = static_cast<double>(i);
        for (int k = 0; k < 1000; ++k) {
            const double t = fractions[k] + second;
            const Vector<W> time = broadcast<W>(t);
            for (int g = 0; g < G; ++g) {
                const Vector<W> oldPo = nPo[g];
                const Vector<W> oldPb = nPb[g];
                const Vector<W> oldBi = nBi[g];
                nPo[g] = factorPo * nPo[g];
                nPb[g] = factorPb * nPb[g];
                nBi[g] = factorBi * nBi[g];
                const Vector<W> decayedPo = oldPo - nPo[g];
                const Vector<W> decayedPb = oldPb - nPb[g];
                const Vector<W> decayedBi = oldBi - nBi[g];
                nPb[g] = nPb[g] + decayedPo;
                nBi[g] = nBi[g] + decayedPb;
                beta[g] = decayedPb + decayedBi;
                nPo[g] = time < load[g] ? supply[g] + nPo[g] : nPo[g];
                peak[g] = beta[g] > peak[g] ? beta[g] : peak[g];
            }
        }
        // The second's last step, for each run that has not yet ended.
        for (int l = 0; l < lanes; ++l) {
            const LaneRun& run = group.lanes[l];
            if (i < run.endSeconds)
                group.sample(run, i, beta[l / W][l % W], peak[l / W][l % W]);
        }
    }
}

} // namespace
} // namespace velkora::VELKORA_KERNEL_NAMESPACE
