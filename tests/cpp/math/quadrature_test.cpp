#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "math/gauss_kronrod_15.hpp"
#include "math/quadrature.hpp"
#include "param_name.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

using gauss_kronrod_15::GAUSS_WEIGHTS;
using gauss_kronrod_15::KRONROD_WEIGHTS;
using gauss_kronrod_15::NODES;

// The two rules applied to x^d on [-1, 1], straight from the constants.
double kronrod_monomial(int d) {
    double sum = KRONROD_WEIGHTS[7] * std::pow(NODES[7], d);
    for (int k = 0; k < 7; ++k) sum += KRONROD_WEIGHTS[k] * (std::pow(NODES[k], d) + std::pow(-NODES[k], d));
    return sum;
}
double gauss_monomial(int d) {
    double sum = GAUSS_WEIGHTS[3] * std::pow(NODES[7], d);
    for (int k = 0; k < 3; ++k) {
        const double x = NODES[2 * k + 1];
        sum += GAUSS_WEIGHTS[k] * (std::pow(x, d) + std::pow(-x, d));
    }
    return sum;
}
double exact_monomial(int d) { return d % 2 == 1 ? 0.0 : 2.0 / (d + 1); }

TEST(GaussKronrod15, WeightsSumToTheIntervalLength) {
    EXPECT_NEAR(kronrod_monomial(0), 2.0, 4e-16);
    EXPECT_NEAR(gauss_monomial(0), 2.0, 4e-16);
}

TEST(GaussKronrod15, RulesAreExactToTheirDegree) {
    for (int d = 0; d <= 13; ++d) {
        EXPECT_NEAR(gauss_monomial(d), exact_monomial(d), 1e-15) << "Gauss, degree " << d;
    }
    for (int d = 0; d <= 22; ++d) {
        EXPECT_NEAR(kronrod_monomial(d), exact_monomial(d), 1e-15) << "Kronrod, degree " << d;
    }
    // Beyond degree 13 the Gauss rule is no longer exact: the two estimates
    // differ, which is what drives the refinement.
    EXPECT_GT(std::abs(gauss_monomial(14) - exact_monomial(14)), 1e-4);
}

TEST(GaussKronrod15, NodesAreSortedInsideTheInterval) {
    for (int k = 0; k < 7; ++k) EXPECT_GT(NODES[k], NODES[k + 1]);
    EXPECT_LT(NODES[0], 1.0);
    EXPECT_EQ(NODES[7], 0.0);
}

// Integrates while counting (and optionally recording) evaluations.
struct Counted {
    double (*f)(double);
    std::vector<double>* abscissae;
    double operator()(double s) const {
        abscissae->push_back(s);
        return f(s);
    }
};

struct IntegralCase {
    std::string name;
    double (*f)(double);
    double a;
    double b;
    double tol;
    double exact;
    double accuracy;
    std::size_t max_evaluations;  // 15 means accepted at depth 0
    friend void PrintTo(const IntegralCase& c, std::ostream* os) { *os << c.name; }
};

class IntegrateFrom : public ::testing::TestWithParam<IntegralCase> {};

TEST_P(IntegrateFrom, MatchesTheExactIntegral) {
    const IntegralCase& c = GetParam();
    std::vector<double> abscissae;
    const double result = integrate_from(Counted{c.f, &abscissae}, 0, c.a, c.b, c.tol);
    EXPECT_NEAR(result, c.exact, c.accuracy);
    EXPECT_LE(abscissae.size(), c.max_evaluations);
    EXPECT_EQ(abscissae.size() % 15, 0u);
    for (double s : abscissae) {
        EXPECT_GE(s, c.a);
        EXPECT_LE(s, c.b);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegrateFrom,
    ::testing::Values(
        IntegralCase{"square", [](double s) { return s * s; }, 0.0, 1.0, 1e-12, 1.0 / 3.0, 1e-16, 15},
        IntegralCase{"constant", [](double) { return 1.0; }, 0.0, 1.0, 1e-12, 1.0, 4e-16, 15},
        IntegralCase{"degree_13_shifted", [](double s) { return std::pow(s - 0.25, 13) + 3.0 * s; }, -1.0, 2.0, 1e-9,
                     (std::pow(1.75, 14) - std::pow(-1.25, 14)) / 14.0 + 4.5, 1e-12, 15},
        // tol = 0: the relative floor still accepts a smooth integrand soon.
        IntegralCase{"exp_zero_tolerance", [](double s) { return std::exp(s); }, 0.0, 1.0, 0.0, std::numbers::e - 1.0,
                     1e-15, 45},
        IntegralCase{"sine", [](double s) { return std::sin(s); }, 0.0, std::numbers::pi, 1e-10, 2.0, 1e-14, 45},
        IntegralCase{"runge", [](double s) { return 1.0 / (1.0 + 25.0 * s * s); }, -1.0, 1.0, 1e-10,
                     0.4 * std::atan(5.0), 1e-10, 2000},
        IntegralCase{"sqrt_endpoint", [](double s) { return std::sqrt(s); }, 0.0, 1.0, 1e-10, 2.0 / 3.0, 1e-10, 2000},
        IntegralCase{"kink", [](double s) { return std::abs(s - 1.0 / 3.0); }, 0.0, 1.0, 1e-10, 5.0 / 18.0, 1e-10,
                     2000}),
    testing_support::ParamName());

// Results of ordinary integrals, to the bit: a change of the acceptance rule
// must leave integrals whose tolerance the rules can meet as they were.
struct PinnedCase {
    std::string name;
    double (*f)(double);
    double a;
    double b;
    double tol;
    double bits;
    friend void PrintTo(const PinnedCase& c, std::ostream* os) { *os << c.name; }
};

class IntegrateFromPinned : public ::testing::TestWithParam<PinnedCase> {};

TEST_P(IntegrateFromPinned, KeepsItsBits) {
    const PinnedCase& c = GetParam();
    EXPECT_EQ(integrate_from(c.f, 0, c.a, c.b, c.tol), c.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegrateFromPinned,
    ::testing::Values(
        PinnedCase{"exp_zero_tolerance", [](double s) { return std::exp(s); }, 0.0, 1.0, 0.0, 0x1.b7e151628aed2p+0},
        PinnedCase{"exp", [](double s) { return std::exp(s); }, 0.0, 1.0, 1e-12, 0x1.b7e151628aed2p+0},
        PinnedCase{"runge", [](double s) { return 1.0 / (1.0 + 25.0 * s * s); }, -1.0, 1.0, 1e-10,
                   0x1.1945c10eaa046p-1},
        PinnedCase{"runge_zero_tolerance", [](double s) { return 1.0 / (1.0 + 25.0 * s * s); }, -1.0, 1.0, 0.0,
                   0x1.1945c10eaa046p-1},
        PinnedCase{"sqrt_endpoint", [](double s) { return std::sqrt(s); }, 0.0, 1.0, 1e-10, 0x1.5555555555556p-1},
        PinnedCase{"kink", [](double s) { return std::abs(s - 1.0 / 3.0); }, 0.0, 1.0, 1e-12, 0x1.1c71c71c71c72p-2},
        PinnedCase{"changing_sign", [](double s) { return std::cos(3.0 * s) * s; }, 0.0, 2.0, 1e-11,
                   -0x1.868f0b4b61eccp-3},
        PinnedCase{"log_endpoint", [](double s) { return std::log(s); }, 0.0, 1.0, 1e-9, -0x1.fffffffffc88ap-1}),
    testing_support::ParamName());

TEST(IntegrateFrom, LeftHalfIsRefinedFirst) {
    std::vector<double> abscissae;
    integrate_from(Counted{[](double s) { return std::abs(s - 0.3); }, &abscissae}, 0, 0.0, 1.0, 1e-3);
    ASSERT_GE(abscissae.size(), 45u);
    EXPECT_EQ(abscissae[0], 0.5);
    for (std::size_t k = 15; k < 30; ++k) EXPECT_LE(abscissae[k], 0.5);
    for (std::size_t k = 30; k < 45; ++k) EXPECT_LE(abscissae[k], 0.25);  // the left half of the left half
}

TEST(IntegrateFrom, DepthLimitTakesTheKronrodEstimateUntested) {
    std::vector<double> abscissae;
    const auto rough = [](double s) { return std::abs(s - 0.3) + std::sin(1e4 * s); };
    const double at_limit = integrate_from(Counted{rough, &abscissae}, 30, 0.0, 1.0, 0.0);
    EXPECT_EQ(abscissae.size(), 15u);
    // One level above, the same interval is halved once more.
    abscissae.clear();
    const double above = integrate_from(Counted{rough, &abscissae}, 29, 0.0, 1.0, 0.0);
    EXPECT_EQ(abscissae.size(), 45u);
    EXPECT_NE(at_limit, above);
}

// A deterministic stand-in for rounding noise: a pseudo-random value in
// [-1, 1] for each abscissa.
double noise_at(double s) {
    std::uint64_t x = std::bit_cast<std::uint64_t>(s) * 0x9E3779B97F4A7C15u;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 32;
    return static_cast<double>(x >> 11) * 0x1p-52 - 1.0;
}

// Integrands whose own rounding noise exceeds the tolerance: each must end
// after a few intervals with the best value the noise allows.
struct NoiseCase {
    std::string name;
    double tol;
    double noise;      // amplitude of the integrand's noise
    double magnitude;  // the size of the terms it reports, in absolute units
    std::size_t max_evaluations;
    friend void PrintTo(const NoiseCase& c, std::ostream* os) { *os << c.name; }
};

class IntegrateFromNoise : public ::testing::TestWithParam<NoiseCase> {};

TEST_P(IntegrateFromNoise, StopsAtTheNoiseFloor) {
    const NoiseCase& c = GetParam();
    std::size_t evaluations = 0;
    const auto f = [&](double s) {
        ++evaluations;
        return IntegrandSample{std::exp(s) + c.noise * noise_at(s), c.magnitude};
    };
    const double result = integrate_from(f, 0, 0.0, 1.0, c.tol);
    EXPECT_LE(evaluations, c.max_evaluations);
    EXPECT_NEAR(result, std::numbers::e - 1.0, 2.0 * c.noise + 1e-15);
}

// Noise of 1e-10 hidden in terms of size 1e6 (eps·1e6 ≈ 2.2e-10).
INSTANTIATE_TEST_SUITE_P(Table, IntegrateFromNoise,
                         ::testing::Values(NoiseCase{"zero_tolerance", 0.0, 1e-10, 1e6, 45},
                                           NoiseCase{"negative_tolerance", -1.0, 1e-10, 1e6, 45},
                                           NoiseCase{"nan_tolerance", kNaN, 1e-10, 1e6, 45},
                                           NoiseCase{"tiny_tolerance", 1e-30, 1e-10, 1e6, 45},
                      // Noise as large as the integral's interesting part.
                                           NoiseCase{"noise_only", 0.0, 1.0, 1e16, 15}),
                         testing_support::ParamName());

TEST(IntegrateFrom, SampleWithItsOwnMagnitudeGivesThePlainResult) {
    // Where the reported magnitude is the value's own size, a sample counts as
    // the plain double it holds: the same intervals, the same bits.
    const auto plain = [](double s) { return 1.0 / (1.0 + 25.0 * s * s); };
    const auto sampled = [&](double s) { return IntegrandSample{plain(s), std::abs(plain(s))}; };
    for (const double tol : {1e-3, 1e-10, 0.0}) {
        EXPECT_EQ(integrate_from(sampled, 0, -1.0, 1.0, tol), integrate_from(plain, 0, -1.0, 1.0, tol)) << tol;
    }
}

TEST(IntegrateFrom, LargeMagnitudeDoesNotOverrideAnAttainableTolerance) {
    // Where the noise floor lies below the tolerance, the tolerance decides.
    const auto plain = [](double s) { return std::abs(s - 0.3); };
    const auto sampled = [&](double s) { return IntegrandSample{plain(s), 1e3}; };
    EXPECT_EQ(integrate_from(sampled, 0, 0.0, 1.0, 1e-9), integrate_from(plain, 0, 0.0, 1.0, 1e-9));
}

TEST(IntegrateFrom, CancellingIntegrandWithZeroToleranceEnds) {
    // The integral is about zero, so |K|·50·2^-52 is no floor at all; the
    // integral of |f| is.
    std::vector<double> abscissae;
    const auto sine = [](double s) { return std::sin(s); };
    const double result = integrate_from(Counted{sine, &abscissae}, 0, 0.0, 2.0 * std::numbers::pi, 0.0);
    EXPECT_NEAR(result, 0.0, 1e-14);
    EXPECT_LE(abscissae.size(), 105u);
}

TEST(IntegrateFrom, IntervalTooNarrowToHalveIsAccepted) {
    // Two ulps wide: one halving reaches single ulps, which cannot be halved.
    const double a = 1.0;
    const double b = std::nextafter(std::nextafter(a, 2.0), 2.0);
    std::vector<double> abscissae;
    const auto step = [](double s) { return s < std::nextafter(1.0, 2.0) ? 0.0 : 1.0; };
    integrate_from(Counted{step, &abscissae}, 0, a, b, 0.0);
    EXPECT_LE(abscissae.size(), 45u);
}

// Non-finite integrands: an interval whose estimates are not finite is not
// refined, so the work stays small instead of reaching 2^30 intervals.
struct NonFiniteCase {
    std::string name;
    double (*f)(double);
    bool nan_result;
    std::size_t max_evaluations;
    friend void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }
};

class IntegrateFromNonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(IntegrateFromNonFinite, StopsAtOnce) {
    const NonFiniteCase& c = GetParam();
    std::vector<double> abscissae;
    const double result = integrate_from(Counted{c.f, &abscissae}, 0, 0.0, 1.0, 1e-10);
    EXPECT_LE(abscissae.size(), c.max_evaluations);
    if (c.nan_result) {
        EXPECT_TRUE(std::isnan(result));
    } else {
        EXPECT_EQ(result, kInf);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegrateFromNonFinite,
    ::testing::Values(NonFiniteCase{"nan_everywhere", [](double) { return kNaN; }, true, 15},
                      NonFiniteCase{"infinite_everywhere", [](double) { return kInf; }, false, 15},
                      NonFiniteCase{"nan_on_right_half", [](double s) { return s > 0.5 ? kNaN : s; }, true, 15},
                      // NaN only in a window that no top-level node hits: the
                      // kink forces halving until a node falls in the window.
                      NonFiniteCase{"nan_window",
                                    [](double s) { return s > 0.26 && s < 0.27 ? kNaN : std::abs(s - 0.265); }, true,
                                    3000}),
    testing_support::ParamName());

}  // namespace
}  // namespace tavrilon
