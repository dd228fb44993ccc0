#pragma once
// What the many-runs engine hands each kernel: plain values and pointers, so
// that the kernels, each built for its own instruction set, share no code.

#include <cstdint>

namespace velkora {

// One run in one lane. A lane without a run has endSeconds 0 and no supply.
struct LaneRun {
    double loadSeconds = 0.0;
    double supplyAmount = 0.0;
    std::int32_t endSeconds = 0;
    void* run = nullptr; // the run's own bookkeeping, for `sample`
};

struct LaneGroup {
    const LaneRun* lanes = nullptr; // W * G of them
    std::int32_t endSeconds = 0;    // the longest of them
    double factorPo = 0.0;
    double factorPb = 0.0;
    double factorBi = 0.0;
    const double* stepFractions = nullptr; // k / 1000.0 for k = 0 .. 999
    // After second i of a run that has not ended: its beta count and peak so far.
    void (*sample)(const LaneRun& lane, std::int32_t second, double betaStep, double peak) = nullptr;
};

} // namespace velkora
