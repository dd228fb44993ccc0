// The interval finder on profiles whose intervals are known in closed form:
// where it steps, where it stops, which ends it flags as bounds, and that it
// never evaluates a profile past a bound it may not touch.

#include "fit/profile_interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velkora {
namespace {

// 2 (nll - minimum) = ((x - mean) / sigma)^2: the interval is mean -+ sigma.
ParameterProfile parabola(double mean, double sigma)
{
    ParameterProfile p;
    p.nll = [=](double x) { return 0.5 * (x - mean) * (x - mean) / (sigma * sigma); };
    p.best = mean;
    return p;
}

struct Case {
    const char* name;
    double mean, sigma, lowest;
    double stride; // 0: the finder's own first stride
    double low, high;
    bool lowAtBound;
};

class Parabolas : public testing::TestWithParam<Case> {};

TEST_P(Parabolas, EndWhereTheDevianceHasRisenByOne)
{
    const Case& c = GetParam();
    ParameterProfile p = parabola(c.mean, c.sigma);
    p.lowest = c.lowest;
    p.stride = c.stride;
    const Estimate e = profileInterval(p);
    // To within the finder's tolerance of the distance from the best value.
    EXPECT_NEAR(e.low, c.low, crossingPositionTolerance * (c.mean - c.low));
    EXPECT_NEAR(e.high, c.high, crossingPositionTolerance * c.sigma);
    EXPECT_EQ(e.lowAtBound, c.lowAtBound);
    EXPECT_FALSE(e.highAtBound);
    EXPECT_EQ(e.value, c.mean);
}

INSTANTIATE_TEST_SUITE_P(
    Finder, Parabolas,
    testing::Values(Case{"wide", 500.0, 5.0, 0.0, 0.0, 495.0, 505.0, false},
                    Case{"narrow", 500.0, 1e-4, 0.0, 0.0, 500.0 - 1e-4, 500.0 + 1e-4, false},
                    Case{"far_from_its_first_stride", 2.0, 1e6, -unbounded, 0.0, 2.0 - 1e6, 2.0 + 1e6, false},
                    Case{"near_its_bound", 0.5, 1.0, 0.0, 0.0, 0.0, 1.5, true},
                    Case{"at_its_bound", 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, true},
                    Case{"by_a_given_stride", 10.0, 0.3, 0.0, 1e-3, 9.7, 10.3, false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Two valleys, 1 deep at 0 and 0.3 above it at 10, a hump of 8 between.
double twoValleys(double x)
{
    const double first = 0.5 * x * x, second = 0.15 + 0.5 * (x - 10.0) * (x - 10.0);
    return std::min({first, second, 8.0});
}

TEST(Finder, StepsThroughStopsAndSeesASecondValleyWhereTheirProfileIsKnown)
{
    ParameterProfile p;
    p.nll = twoValleys;
    for (int s = -20; s <= 40; ++s)
        p.stops.push_back(0.5 * s);
    // Walked to the first stop outside: the interval ends before the hump.
    Estimate e = profileInterval(p);
    EXPECT_NEAR(e.low, -1.0, 1e-8);
    EXPECT_NEAR(e.high, 1.0, 1e-8);
    // Known at every stop: the interval reaches across the hump to the second valley's end.
    for (double s : p.stops)
        p.stopNll.push_back(twoValleys(s));
    e = profileInterval(p);
    EXPECT_NEAR(e.low, -1.0, 1e-8);
    EXPECT_NEAR(e.high, 10.0 + std::sqrt(1.0 - 0.3), 1e-8);
}

TEST(Finder, FlagsAnEndThatNoStopLeaves)
{
    ParameterProfile p = parabola(5.0, 3.0);
    p.lowest = 2.0;
    p.highest = unbounded;
    p.stops = {4.0, 6.0, 7.0, unbounded}; // the first stop beyond the level lies at infinity
    const Estimate e = profileInterval(p);
    EXPECT_EQ(e.low, 2.0);
    EXPECT_TRUE(e.lowAtBound);
    EXPECT_EQ(e.high, unbounded);
    EXPECT_TRUE(e.highAtBound);
}

TEST(Finder, FromAnInfiniteBestValueEndsAtTheFirstStopOutside)
{
    // A saturated optimum: nothing is searched between infinity and the range's end.
    ParameterProfile p;
    p.nll = [](double x) { return std::isinf(x) ? 0.0 : 100.0 / x; };
    p.best = unbounded;
    p.stops = {50.0, 100.0, 200.0, 600.0, unbounded};
    const Estimate e = profileInterval(p);
    EXPECT_NEAR(e.low, 200.0, 1e-6);
    EXPECT_FALSE(e.lowAtBound);
    p.nll = [](double x) { return std::isinf(x) ? 0.0 : 1000.0 / x; };
    EXPECT_EQ(profileIntervalEnd(p, -1.0).value, 600.0);
    EXPECT_TRUE(profileIntervalEnd(p, 1.0).atBound);
}

TEST(Finder, ApproachesAnOpenBoundWithoutTouchingIt)
{
    // A profile that is defined only below its limit of 1, and rises steeply just short of it.
    int touched = 0;
    ParameterProfile p;
    p.nll = [&](double t) {
        if (t >= 1.0)
            ++touched;
        return -0.05 * std::log(1.0 - t);
    };
    p.highest = 1.0;
    p.openBounds = true;
    p.stride = 0.4;
    const IntervalEnd end = profileIntervalEnd(p, 1.0);
    EXPECT_EQ(touched, 0);
    EXPECT_FALSE(end.atBound);
    const double crossing = 1.0 - std::exp(-10.0 * intervalDevianceRise);
    EXPECT_NEAR(end.value, crossing, crossingPositionTolerance * crossing);
}

TEST(Finder, TakesTheProfileAtInfinityWhereTheParameterHasOne)
{
    // A ratio whose denominator may be 0: its profile levels off below the level.
    ParameterProfile p;
    p.nll = [](double r) { return std::isinf(r) ? 0.4 : 0.4 * (r - 1.0) * (r - 1.0) / (1.0 + (r - 1.0) * (r - 1.0)); };
    p.best = 1.0;
    p.lowest = 0.0;
    p.profileAtInfinity = true;
    const Estimate e = profileInterval(p);
    EXPECT_EQ(e.high, unbounded);
    EXPECT_TRUE(e.highAtBound);
    EXPECT_TRUE(e.lowAtBound);
}

} // namespace
} // namespace velkora
