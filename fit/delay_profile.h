#pragma once
// The delay D before counting fitted together with the loading time L: the
// likelihood over both, first on a coarse grid (L every tenth loading time of
// the grid, D 2 min apart), then by golden sections in L and D in turn. Each
// interval is a profile interval: of L with D at its best for each L, of D
// with L at its best, of A and B with both at their best (searched from the
// last value's L and D). The chain's half-life ranges over the coarse grid's
// points inside the joint interval.

#include "fit/load_profile.h"

#include <vector>

namespace velkora {

struct LoadAndDelay {
    double load = 0.0;
    double delay = 0.0;
    LinearFit fit;
};

struct DelayProfile {
    LoadAndDelay best;
    std::vector<LoadAndDelay> grid; // the coarse grid's points and their fits
};

// With the loading time given in the settings, only D is searched.
DelayProfile profileLoadAndDelay(const LikelihoodProfile& profile, const ChainFitSettings& settings);

Estimate loadIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p);
Estimate delayInterval(const LikelihoodProfile& profile, const DelayProfile& p, const ChainFitSettings& settings);
Estimate linearIntervalWithDelay(const LikelihoodProfile& profile, const DelayProfile& p, int which, bool loadGiven);

// At pointMinutes after the start of counting.
HalfLifeEstimate chainHalfLifeWithDelay(const DelayProfile& p, double pointMinutes);

} // namespace velkora
