#pragma once
// The one interval finder of the fits. A parameter hands it only its profile
// (the negative log-likelihood at a value of the parameter, every other
// parameter refitted there) and the values it may be stepped through; the
// finder owns the rest: the level (intervalDevianceRise), the outward
// steps, the crossing and its tolerance, and the flags of an end that runs
// into a bound.
//
// Each end is found outwards from the best value: by strides that double
// from the first, or through the parameter's own stops (a grid), to the
// first value beyond the level; then the crossing in between by false
// position (the Illinois form), until the deviance lies within
// crossingTolerance of the level or the bracket within
// crossingPositionTolerance.
// An end is at its bound where the profile is still inside there.

#include "fit/fit_estimates.h"

#include <functional>
#include <vector>

namespace velkora {

// How close to the level a crossing's deviance must come: a billionth of
// the level's rise. Where the profile is flat in the searched parameter (a
// tilt near a bound, a ratio whose denominator reaches 0), a looser one
// moves an end by a visible tenth.
inline constexpr double crossingTolerance = 1e-9;
// Or how narrow the bracket must become, relative to its inner end's
// distance from the best value: where the profile's own solvers leave it a
// little rough or it jumps, its deviance may never come that close.
inline constexpr double crossingPositionTolerance = 1e-6;

struct ParameterProfile {
    // The profile: the smallest NLL with the parameter held at a value.
    std::function<double(double)> nll;
    double best = 0.0;    // the parameter at the optimum
    double minimum = 0.0; // the NLL there

    // The parameter's range. A finite bound is tried first: where the
    // profile is inside there, that end is the bound. An infinite bound is
    // tried where the profile has a value at infinity (nll takes it).
    double lowest = -unbounded;
    double highest = unbounded;
    bool profileAtInfinity = false;
    // The bounds are limits the profile is never evaluated at (a tilt that
    // leaves no minimum): the strides approach them halfway instead.
    bool openBounds = false;

    // The steps: strides doubling from `stride` (where it is 0, a twentieth
    // of the best value's size, at least of 1), or, where `stops` is given,
    // the stops (ascending) beyond the best value in turn. Where stopNll
    // holds the profile at every stop, an end starts from the outermost
    // stop inside the interval, so that a second valley is not missed.
    double stride = 0.0;
    std::vector<double> stops;
    std::vector<double> stopNll;
};

struct IntervalEnd {
    double value = 0.0;
    bool atBound = false;
};

// One end: direction -1 the lower, +1 the upper.
IntervalEnd profileIntervalEnd(const ParameterProfile& profile, double direction);

// Both ends, about the best value.
Estimate profileInterval(const ParameterProfile& profile);

} // namespace velkora
