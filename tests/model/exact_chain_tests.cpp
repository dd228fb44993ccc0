/*
 * Checks ExactChain against fixed numbers, conservation and the late decay of the chain, then uses
 * it as the yardstick for DecayRun's integration. Times passed to a chain count from the start of
 * loading, while the peak is given in seconds after its end. A supply of 1/load per second makes
 * one unit in all, as in the integration, so the results of both can be compared directly.
 */
#include "model/decay_run.h"
#include "model/exact_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace velkora {
namespace {

TEST(ExactChain, AmountsAtTheEndOfATenMinuteLoading)
{
    // One unit a second for 600 s. The three amounts below add up to 596.99, so about 3 of the 600
    // units have already left through Bi-214.
    const ExactChain chain(600.0, 1.0);
    const ExactChain::Amounts a = chain.amountsAt(600.0);
    EXPECT_NEAR(a.po, 239.5451, 5e-5);
    EXPECT_NEAR(a.pb, 326.9347, 5e-5);
    EXPECT_NEAR(a.bi, 30.5111, 5e-5);
}

TEST(ExactChain, EverythingSuppliedIsInTheChainOrHasLeftIt)
{
    // Supplied = what is there + what has left through Bi-214: d(left)/dt = lBi NBi.
    const double load = 900.0;
    const ExactChain chain(load, 1.0 / load);
    const auto& l = ExactChain::decayConstants();
    double left = 0.0;
    const double dt = 0.01;
    // Midpoint rule: the amount of Bi-214 in the middle of each 10 ms slice stands for the whole
    // slice, which keeps the summing error well below the 1e-6 allowed.
    for (double t = 0.0; t < load; t += dt)
        left += l[2] * chain.amountsAt(t + dt / 2).bi * dt;
    const ExactChain::Amounts a = chain.amountsAt(load);
    EXPECT_NEAR(a.po + a.pb + a.bi + left, 1.0, 1e-6);
    EXPECT_GT(a.po, 0.0);
}

TEST(ExactChain, LateActivityDecaysWithLead214)
{
    const ExactChain chain(2700.0, 1.0 / 2700.0);
    // Long after the transient of Bi-214 (it fades with lambda_Bi - lambda_Pb).
    const double late = 2700.0 + 30 * 3600.0;
    // A ratio, because the activity itself has shrunk by some 67 half-lives of Pb-214. The
    // transient halves about every 4640 s, so after 30 hours it is down to roughly 1e-7.
    const double ratio = chain.betaActivityAt(late + 60.0) / chain.betaActivityAt(late);
    EXPECT_NEAR(ratio, std::exp2(-60.0 / DecayChain::pbHalfLifeSeconds), 1e-5);
}

TEST(ExactChain, ContinuousAcrossTheEndOfLoading)
{
    const ExactChain chain(900.0, 1.0 / 900.0);
    const auto before = chain.amountsAt(900.0);
    // The next double above 900 is only about 1e-13 s later, so a difference beyond 1e-12 would be
    // a jump, not decay.
    const auto after = chain.amountsAt(std::nextafter(900.0, 1e9));
    EXPECT_NEAR(after.pb, before.pb, 1e-12);
    EXPECT_NEAR(after.bi, before.bi, 1e-12);
}

struct PeakCase {
    const char* name;
    double loadSeconds;
    double observationSeconds;
    double expected;
    // Seconds; 0 demands the exact value, as where the activity still rises and the end of the
    // observation itself must come back.
    double tolerance;
};

class ExactPeak : public ::testing::TestWithParam<PeakCase> {};

TEST_P(ExactPeak, FoundWithinTheObservation)
{
    const PeakCase& c = GetParam();
    const ExactChain chain(c.loadSeconds, 1.0 / c.loadSeconds);
    EXPECT_NEAR(chain.peakSecondsAfterLoading(c.observationSeconds), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactPeak,
    ::testing::Values(PeakCase{"defaults", 900.0, 2700.0, 697.76, 0.01},
                      PeakCase{"stillRisingAtTheEnd", 60.0, 600.0, 600.0, 0.0},
                      PeakCase{"longest", 2700.0, 10800.0, 316.05, 0.01}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExactChain, PeakAtTheEndOfALoadingNearEquilibrium)
{
    // Loaded long enough for the chain to be in equilibrium, the activity falls from the end of loading on.
    const ExactChain chain(40000.0, 1.0);
    EXPECT_LT(chain.peakSecondsAfterLoading(3600.0), 0.01);
}

struct ApparentCase {
    double minutesAfterLoading;
    double expected;
    double tolerance; // half a unit of the last digit given
};

TEST(ExactChain, ApparentHalfLifeOfTheLongestLoading)
{
    // Loading 45 and observation 180 minutes.
    const double load = 2700.0;
    const ExactChain chain(load, 1.0 / load);
    RunParameters p;
    p.setFromTexts("45", "180", "10");
    auto run = std::make_unique<DecayRun>();
    run->simulateDecay(p);
    for (const ApparentCase c : {ApparentCase{10, 102.8, 0.05}, ApparentCase{30, 45.8, 0.05},
                                 ApparentCase{60, 35.6, 0.05}, ApparentCase{120, 30.15, 0.005},
                                 ApparentCase{179, 28.45, 0.005}}) {
        const double t = load + c.minutesAfterLoading * 60.0;
        const double exact = halfLifeMinutesFrom(chain.betaActivityAt(t - 1.0), chain.betaActivityAt(t + 1.0));
        EXPECT_NEAR(exact, c.expected, c.tolerance) << c.minutesAfterLoading;
        const auto j = static_cast<std::size_t>(c.minutesAfterLoading * 60.0);
        const double integrated = halfLifeMinutesFrom(run->betaSamples[j - 1], run->betaSamples[j + 1]);
        // Equal to the tenth of a minute that the half-life text shows. At 120 minutes the run
        // gives 30.14951, or 301.4951 tenths, so a shift of 0.0005 min would already round
        // differently.
        EXPECT_EQ(std::round(integrated * 10), std::round(exact * 10)) << c.minutesAfterLoading;
    }
}

TEST(ExactChain, IntegrationDeviatesByAboutOnePartInAMillion)
{
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    auto run = std::make_unique<DecayRun>();
    run->simulateDecay(p);
    const ExactChain chain(p.loadSeconds, 1.0 / p.loadSeconds);
    double worst = 0.0;
    for (std::size_t j = 0; j <= 2700; ++j) {
        // A sample holds the decays of one 1 ms step, the activity is per second; hence the
        // factor.
        const double exact = chain.betaActivityAt(p.loadSeconds + j) * DecayChain::stepSeconds;
        worst = std::max(worst, std::fabs(run->betaSamples[j] / exact - 1.0));
    }
    // The lower bound shows that two different calculations are compared.
    EXPECT_GT(worst, 1e-7);
    EXPECT_LT(worst, 1e-5);
    EXPECT_NEAR(chain.peakSecondsAfterLoading(2700.0), static_cast<double>(run->peakSampleIndex().value()), 3.0);
}

} // namespace
} // namespace velkora
