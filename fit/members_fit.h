#pragma once
// The chain fitted to a sample that holds all three members: the counts come
// from the amounts of Po-218, Pb-214 and Bi-214 at the start of counting, each
// at least 0, plus the background. This describes any collection history and
// any delay before counting (a filter, a vacuum cleaner, rain). With a known
// loading time (and a known delay) the amounts come from constant supplies of
// the three during the loading and the delay after it.
//
// With a_m the activities at the start of counting in counts per minute of
// the counter (Po-218 through the betas of its daughters, at the same
// efficiency) and X_m[i] the counts that 1 per minute of member m alone gives
// in interval i:
//   mu_i = sum_m a_m X_m[i] + B d_i,
// linear in the four amplitudes, so the Poisson likelihood has one optimum
// (LinearPoissonModel). Given a loading time, the amplitudes are the three
// supplies, each scaled to the activity of its own member at the start of
// counting, and the activities follow from them.
//
// Every interval is a profile-likelihood interval (2 Delta NLL <= 1): of each
// activity and the background by tilting the likelihood, of the ratios
// Pb-214/Po-218 and Bi-214/Po-218 and of the apparent half-life at the time
// point by holding a homogeneous constraint on the amplitudes.

#include "fit/chain_fit.h"
#include "fit/linear_poisson_fit.h"

#include <array>
#include <optional>
#include <vector>

namespace velkora {

struct MembersFit {
    CountSeries data; // as fitted: dead time corrected
    bool loadGiven = false;
    double loadMinutes = 0.0; // where given
    double delayMinutes = 0.0;
    std::array<Estimate, 3> activitiesCpm; // Po-218, Pb-214, Bi-214 at the start of counting
    Estimate backgroundCpm;
    std::optional<Estimate> pbToPo, biToPo; // none where Po-218 is 0
    bool poCompatibleWithZero = false;      // Po-218's interval reaches 0: the ratios have no upper end
    HalfLifeEstimate chainHalfLife;
    bool sampleCompatibleWithZero = false; // every activity's interval reaches 0 at once
    std::optional<HalfLifeEstimate> dataHalfLife;
    std::size_t dataHalfLifeIntervals = 0;
    std::vector<double> expected;
    std::optional<std::size_t> farOutside; // as the other model's
    double nll = 0.0; // the same negative log-likelihood as the other model's, for their comparison
    double deviance = 0.0;
    int degreesOfFreedom = 0;
    std::size_t smallIntervals = 0;
    bool chiSquareFair = true;
    double pValue = 0.0;
    int bootstrapReplicas = 0;
    // The beta activity at tau seconds after the start of counting, per minute:
    // sum_k c_k e^{-lambda_k tau}.
    std::array<double, 3> activityCoefficients{};
};

inline constexpr int membersFreeParameters = 4;

// Throws FitInputError as fitChain does.
MembersFit fitMembers(const CountSeries& data, const ChainFitSettings& settings);

// Where the amplitudes are the supplies (a loading time and a delay given):
// the correlation of the estimated supplies of Pb-214 and Bi-214 where the
// counts (as fitted) have these expected values. None otherwise, or where
// the information is singular.
std::optional<double> daughterSupplyCorrelation(const CountSeries& data, const ChainFitSettings& settings,
                                                const std::vector<double>& expected, double backgroundCpm);

} // namespace velkora
