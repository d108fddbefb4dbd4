#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "math/newton_min_1d.hpp"
#include "param_name.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
using testing_support::kNaN;

// Wraps an objective and records every point it is evaluated at.
template <class F>
struct Recorded {
    F f;
    std::vector<double>* calls;
    Jet1D operator()(double x) const {
        calls->push_back(x);
        return f(x);
    }
};
template <class F>
Recorded<F> recorded(F f, std::vector<double>& calls) {
    return {f, &calls};
}

Jet1D shifted_square(double x) { return {(x - 3.0) * (x - 3.0), 2.0 * (x - 3.0), 2.0}; }
Jet1D negative_square(double x) { return {-x * x, -2.0 * x, -2.0}; }

TEST(NewtonMin1D, QuadraticLandsOnTheMinimumInOneStep) {
    std::vector<double> calls;
    const double x = newton_min_1d(recorded(shifted_square, calls), 0.0, std::nullopt, 100, 1e-14);
    EXPECT_EQ(x, 3.0);
    // The start, the exact step to 3, then a step below the threshold ends it.
    EXPECT_EQ(calls, (std::vector<double>{0.0, 3.0}));
}

TEST(NewtonMin1D, NegativeCurvatureStepsToTheBound) {
    std::vector<double> calls;
    const double x = newton_min_1d(recorded(negative_square, calls), 0.5, Bounds1D{-1.0, 1.0}, 100, 1e-14);
    EXPECT_EQ(x, 1.0);
    // Safe curvature max(1, 2)·1e-6: the step overshoots and is clamped to 1,
    // accepted at once; the bound test then returns without another trial.
    EXPECT_EQ(calls, (std::vector<double>{0.5, 1.0}));
}

// Cases where the start comes back, with the number of objective evaluations.
struct StartCase {
    std::string name;
    double start;
    std::optional<Bounds1D> bounds;
    std::uint32_t max_iterations;
    double expected;
    std::size_t evaluations;
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class NewtonMin1DStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(NewtonMin1DStart, ReturnsTheClampedStart) {
    const StartCase& c = GetParam();
    std::vector<double> calls;
    const double x = newton_min_1d(recorded(shifted_square, calls), c.start, c.bounds, c.max_iterations, 1e-14);
    EXPECT_EQ(x, c.expected);
    ASSERT_EQ(calls.size(), c.evaluations);
    EXPECT_EQ(calls.front(), c.expected);  // clamped before the first evaluation
}

INSTANTIATE_TEST_SUITE_P(Table, NewtonMin1DStart,
                         ::testing::Values(
        // Minimum at 3 lies above the range: the slope at hi points outward.
                             StartCase{"on_upper_bound_slope_outward", 2.0, Bounds1D{0.0, 2.0}, 100, 2.0, 1},
                             StartCase{"above_range_clamped_then_held", 7.0, Bounds1D{0.0, 2.0}, 100, 2.0, 1},
                             StartCase{"below_range_clamped_then_held", -9.0, Bounds1D{5.0, 8.0}, 100, 5.0, 1},
                             StartCase{"degenerate_range", 1.0, Bounds1D{1.5, 1.5}, 100, 1.5, 1},
                             StartCase{"zero_iterations", 0.0, std::nullopt, 0, 0.0, 1},
                             StartCase{"zero_iterations_clamped", -4.0, Bounds1D{-1.0, 10.0}, 0, -1.0, 1},
                             StartCase{"already_at_minimum", 3.0, std::nullopt, 100, 3.0, 1}),
                         testing_support::ParamName());

TEST(NewtonMin1D, DegenerateRangeWithInwardSlopeTakesNoTrial) {
    // lo = hi = 4 with the slope at 4 pointing back into the (empty) range: the
    // bound test does not fire, and the clamped trial equals the start.
    std::vector<double> calls;
    const double x = newton_min_1d(recorded(shifted_square, calls), 4.0, Bounds1D{4.0, 4.0}, 100, 1e-14);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(NewtonMin1D, IterationLimitCountsAcceptedSteps) {
    // f = x^4 converges slowly (each Newton step multiplies x by 2/3).
    const auto quartic = [](double x) { return Jet1D{x * x * x * x, 4.0 * x * x * x, 12.0 * x * x}; };
    EXPECT_EQ(newton_min_1d(quartic, 1.0, std::nullopt, 1, 1e-14), 1.0 - 1.0 / 3.0);
    EXPECT_NEAR(newton_min_1d(quartic, 1.0, std::nullopt, 3, 1e-14), 8.0 / 27.0, 1e-15);
}

TEST(NewtonMin1D, NaNRegionIsNeverAccepted) {
    // The Newton step from 0 goes to 3, where the objective is NaN; halving
    // reaches 1.5, which is accepted, and so on: no NaN point is ever returned
    // and every accepted point stays below 1.6.
    const auto nan_beyond = [](double x) {
        if (x > 1.6) return Jet1D{kNaN, kNaN, kNaN};
        return shifted_square(x);
    };
    std::vector<double> calls;
    const double x = newton_min_1d(recorded(nan_beyond, calls), 0.0, std::nullopt, 100, 1e-14);
    EXPECT_LE(x, 1.6);
    EXPECT_GT(x, 1.5);
    EXPECT_LE(calls.size(), 1u + 40u * 100u);
}

TEST(NewtonMin1D, AllTrialsRejectedReturnsTheStart) {
    // A value that never decreases and a slope that never shrinks.
    const auto flat_wall = [](double x) { return Jet1D{x == 0.0 ? 0.0 : 1.0, 1.0, 1.0}; };
    std::vector<double> calls;
    EXPECT_EQ(newton_min_1d(recorded(flat_wall, calls), 0.0, std::nullopt, 100, 1e-14), 0.0);
    EXPECT_EQ(calls.size(), 41u);
}

TEST(NewtonMin1D, AcceptsAFlatValueWhenTheSlopeShrinks) {
    // Near the minimum the value can stall by rounding; a trial no higher than
    // f + max(|f|, 2^-1022)·2^-49 is accepted when |g| decreases.
    const double f0 = 1.0;
    const double slack = 0x1p-49;
    const auto stalled = [&](double x) {
        if (x == 0.0) return Jet1D{f0, -1.0, 1.0};
        return Jet1D{f0 + slack, 0.0, 1.0};  // slightly higher, but flat
    };
    std::vector<double> calls;
    EXPECT_EQ(newton_min_1d(recorded(stalled, calls), 0.0, std::nullopt, 1, 1e-14), 1.0);

    const auto too_high = [&](double x) {
        if (x == 0.0) return Jet1D{f0, -1.0, 1.0};
        return Jet1D{f0 + 2.0 * slack, 0.0, 1.0};
    };
    EXPECT_EQ(newton_min_1d(too_high, 0.0, std::nullopt, 1, 1e-14), 0.0);
}

TEST(NewtonMin1D, BrokenBoundsAreAContractViolation) {
    EXPECT_THROW(newton_min_1d(shifted_square, 0.0, Bounds1D{1.0, 0.0}, 10, 1e-14), InternalFailure);
    EXPECT_THROW(newton_min_1d(shifted_square, 0.0, Bounds1D{kNaN, 1.0}, 10, 1e-14), InternalFailure);
}

// Smooth objectives with one minimum in range; the minimiser's result must
// match the best of a dense sampling of the range.
struct SampledCase {
    std::string name;
    Jet1D (*f)(double);
    double start;
    Bounds1D range;    // sampled range
    bool pass_bounds;  // hand the range to the minimiser
    friend void PrintTo(const SampledCase& c, std::ostream* os) { *os << c.name; }
};

Jet1D exp_minus_two_x(double x) { return {std::exp(x) - 2.0 * x, std::exp(x) - 2.0, std::exp(x)}; }
Jet1D cosh_shifted(double x) { return {std::cosh(x - 0.7), std::sinh(x - 0.7), std::cosh(x - 0.7)}; }
Jet1D hyperbola_distance(double x) {
    const double s = std::sqrt(1.0 + (x - 1.0) * (x - 1.0));
    return {s, (x - 1.0) / s, 1.0 / (s * s * s)};
}
Jet1D double_well(double x) {
    // x^4 - 3x^2 + x: minima near -1.30 and 1.13, maximum near 0.17.
    return {x * x * x * x - 3.0 * x * x + x, 4.0 * x * x * x - 6.0 * x + 1.0, 12.0 * x * x - 6.0};
}
Jet1D cosine(double x) { return {std::cos(x), -std::sin(x), -std::cos(x)}; }
Jet1D far_square(double x) { return {(x - 5.0) * (x - 5.0), 2.0 * (x - 5.0), 2.0}; }

class NewtonMin1DSampled : public ::testing::TestWithParam<SampledCase> {};

TEST_P(NewtonMin1DSampled, MatchesDenseSampling) {
    const SampledCase& c = GetParam();
    const double x = newton_min_1d(c.f, c.start, c.pass_bounds ? std::optional<Bounds1D>(c.range) : std::nullopt, 100,
                                   1e-14);
    const int n = 200000;
    double best_x = c.range.lo;
    double best_f = kInf;
    for (int i = 0; i <= n; ++i) {
        const double t = c.range.lo + (c.range.hi - c.range.lo) * i / n;
        if (const double v = c.f(t).value; v < best_f) {
            best_f = v;
            best_x = t;
        }
    }
    const double step = (c.range.hi - c.range.lo) / n;
    EXPECT_NEAR(x, best_x, 2.0 * step);
    EXPECT_LE(c.f(x).value, best_f);  // never worse than any sample
    if (c.pass_bounds) {
        EXPECT_GE(x, c.range.lo);
        EXPECT_LE(x, c.range.hi);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NewtonMin1DSampled,
                         ::testing::Values(SampledCase{"exp", exp_minus_two_x, -2.5, {-3.0, 3.0}, false},
                                           SampledCase{"cosh", cosh_shifted, -5.0, {-6.0, 6.0}, false},
                                           SampledCase{"sqrt_from_far", hyperbola_distance, 40.0, {-50.0, 50.0}, false},
                                           SampledCase{"double_well_left", double_well, -0.5, {-2.0, 0.1}, true},
                                           SampledCase{"double_well_right", double_well, 0.5, {0.2, 2.0}, true},
                                           SampledCase{"cosine_from_maximum_side", cosine, 0.1, {0.0, 6.0}, true},
                                           SampledCase{"minimum_on_upper_bound", far_square, 0.0, {-1.0, 2.0}, true},
                                           SampledCase{
                                               "minimum_on_lower_bound", exp_minus_two_x, 2.0, {1.0, 3.0}, true}),
                         testing_support::ParamName());

// settle_slope from where Newton stopped: the sign change of the slope from
// negative to positive next to x, or between x and the end of [lo, hi] the
// slope falls towards, comes back to adjacent doubles; otherwise x itself.
struct SettleCase {
    std::string name;
    double root;  // the slope is x - root
    double x;
    Bounds1D range;
    double expected;  // NaN: the root
    friend void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }
};

class SettleSlope : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleSlope, FindsTheSignChangeOrKeepsX) {
    const SettleCase& c = GetParam();
    const auto slope = [&](double x) { return x - c.root; };
    const double x = settle_slope(slope, c.x, c.range.lo, c.range.hi, 1e-14);
    if (std::isnan(c.expected)) {
        // Within one double of the root, never outside the range.
        EXPECT_LE(std::abs(x - c.root), std::nextafter(c.root, kInf) - c.root) << x;
    } else {
        EXPECT_EQ(x, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SettleSlope,
                         ::testing::Values(SettleCase{"within_one_step", 0.3 + 1e-15, 0.3, {0.0, 1.0}, kNaN},
                                           SettleCase{"ahead_towards_hi", 0.300000123, 0.3, {0.0, 1.0}, kNaN},
                                           SettleCase{"behind_towards_lo", 0.299999877, 0.3, {0.0, 1.0}, kNaN},
                                           SettleCase{"far_from_origin", 5e6 + 0.25, 5e6, {5e6 - 1.0, 5e6 + 1.0}, kNaN},
                                           SettleCase{"beyond_hi", 1.5, 0.3, {0.0, 1.0}, 0.3},
                                           SettleCase{"beyond_lo", -0.5, 0.3, {0.0, 1.0}, 0.3},
                                           SettleCase{"held_on_hi", 1.5, 1.0, {0.0, 1.0}, 1.0}),
                         testing_support::ParamName());

}  // namespace
}  // namespace tavrilon
