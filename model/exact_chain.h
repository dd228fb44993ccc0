#pragma once
// The closed-form (Bateman) solution of the chain Po-218 -> Pb-214 -> Bi-214
// with a constant supply S of Po-218 per second from t = 0 to t = L, all
// amounts zero at t = 0, then free decay. lambda_k = ln 2 / half-life_k.
//
// While loading (0 <= t <= L), member n of the chain (n = 1, 2, 3):
//   N_n(t) = S * prod_{i<n} lambda_i * sum_{j<=n} (1 - e^{-lambda_j t}) / (lambda_j prod_{i<=n, i!=j} (lambda_i - lambda_j))
// After loading, with tau = t - L and the amounts A_k = N_k(L):
//   N_1 = A_1 e^{-l1 tau}
//   N_2 = A_2 e^{-l2 tau} + A_1 l1 / (l2 - l1) (e^{-l1 tau} - e^{-l2 tau})
//   N_3 = A_3 e^{-l3 tau} + A_2 l2 / (l3 - l2) (e^{-l2 tau} - e^{-l3 tau})
//         + A_1 l1 l2 sum_j e^{-lj tau} / prod_{i!=j} (l_i - l_j)
// The beta activity is lambda_Pb N_Pb + lambda_Bi N_Bi.
//
// A loading time of +infinity leaves the chain in equilibrium with its
// supply: N_n = S / lambda_n. Supplies of Pb-214 or Bi-214 (a filter takes
// the progeny as they are in the air) give the same sums for the shorter
// chains that start there.

#include <array>

namespace velkora {

class ExactChain {
public:
    struct Amounts {
        double po;
        double pb;
        double bi;
    };

    enum class Member { po, pb, bi };

    ExactChain(double loadSeconds, double supplyPerSecond);

    // The amounts after a constant supply of one member for loadSeconds
    // (+infinity: in equilibrium), all amounts zero before.
    static Amounts loadedAmounts(Member supplied, double loadSeconds, double supplyPerSecond);

    // Amounts tau seconds after the end of loading, from those at its end.
    static Amounts decayedAmounts(const Amounts& atEnd, double tau);

    // The c_k of the beta activity sum_k c_k e^{-lambda_k tau} that follows
    // from amounts at tau = 0, per second.
    static std::array<double, 3> activityCoefficientsFrom(const Amounts& atStart);

    // Amounts at t seconds after the start of loading.
    Amounts amountsAt(double t) const;

    // Beta decays per second at t seconds after the start of loading.
    double betaActivityAt(double t) const;

    // The time after loading, within [0, observationSeconds], at which the beta
    // activity is largest: 0 when it falls from the end of loading on, the end
    // when it still rises there. Found to better than 1e-4 s.
    double peakSecondsAfterLoading(double observationSeconds) const;

    // After loading the beta activity is sum_k c_k e^{-lambda_k tau}; these are
    // the c_k, in the order of decayConstants().
    const std::array<double, 3>& activityCoefficientsAfterLoading() const { return activityCoefficients_; }

    // The integrals of each member's exponential over [tau0, tau1], which hold
    // nothing of the loading: I_k = e^{-lambda_k tau0} (1 - e^{-lambda_k (tau1 - tau0)}) / lambda_k.
    static std::array<double, 3> exponentialIntegralsAfterLoading(double tau0, double tau1);

    // The derivative by tau of the beta activity tau seconds after loading, sum_k c_k e^{-lambda_k tau}.
    double activitySlopeAfterLoading(double tau) const { return activitySlopeFrom(activityCoefficients_, tau); }

    // The same for any coefficients c_k (per second, or per minute for an activity per minute).
    static double betaDecaysFrom(const std::array<double, 3>& c, double tau0, double tau1);
    static double activityFrom(const std::array<double, 3>& c, double tau);
    static double activitySlopeFrom(const std::array<double, 3>& c, double tau);

    static const std::array<double, 3>& decayConstants();

private:
    double loadSeconds_;
    double supply_;
    std::array<double, 3> activityCoefficients_{};
};

} // namespace velkora
