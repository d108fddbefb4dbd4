/*
 * Checks a one-dimensional minimiser that takes an objective, two interval ends in either order
 * and a tolerance, and returns the abscissa it settles on. Monotone objectives must lead to an end
 * of the interval, and unimodal ones are compared with a dense sampling of the same function. The
 * remaining tests cover NaN values, intervals of a single point and objectives too rough to
 * converge on, with counting lambdas limiting the number of evaluations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

#include "math/brent_minimum.hpp"
#include "param_name.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;

TEST(BrentMinimum, ReversedEndsFindTheParabolaVertex) {
    const double t = brent_minimum([](double x) { return (x - 0.3) * (x - 0.3); }, 1.0, 0.0, 1e-13);
    EXPECT_NEAR(t, 0.3, 2e-13);
}

// Monotone objectives: the search ends at the lower end of the values, within
// the final bracket width of about 4·tol.
struct MonotoneCase {
    std::string name;
    // A plain function pointer, so the table's lambdas must stay without captures to convert to
    // it.
    double (*f)(double);
    double a;
    double b;
    double expected_end;
    friend void PrintTo(const MonotoneCase& c, std::ostream* os) { *os << c.name; }
};

class BrentMinimumMonotone : public ::testing::TestWithParam<MonotoneCase> {};

TEST_P(BrentMinimumMonotone, EndsAtTheLowEnd) {
    const MonotoneCase& c = GetParam();
    const double tol = 1e-13;
    int evaluations = 0;
    const double t = brent_minimum(
        [&](double x) {
            ++evaluations;
            // The ends may come reversed, hence min and max: no evaluation may leave the interval,
            // where an objective such as the logarithm might be undefined.
            EXPECT_GE(x, std::min(c.a, c.b));
            EXPECT_LE(x, std::max(c.a, c.b));
            return c.f(x);
        },
        c.a, c.b, tol);
    // The allowance is relative for large abscissae but never shrinks below 4·tol: an expected end
    // of 100 permits 4e-11, an expected end of 0 permits 4e-13.
    EXPECT_NEAR(t, c.expected_end, 4.0 * std::max(std::abs(c.expected_end), 1.0) * tol);
    EXPECT_LE(evaluations, 201);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrentMinimumMonotone,
    ::testing::Values(MonotoneCase{"increasing", [](double x) { return x; }, 0.0, 1.0, 0.0},
                      MonotoneCase{"decreasing", [](double x) { return -std::exp(x); }, 0.0, 1.0, 1.0},
                      MonotoneCase{"decreasing_reversed_ends", [](double x) { return -x * x * x; }, 1.0, 0.0, 1.0},
                      MonotoneCase{"increasing_large_abscissae", [](double x) { return std::log(x); }, 100.0, 1000.0,
                                   100.0}),
    testing_support::ParamName());

// Unimodal objectives: the result matches the best of a dense sampling to the
// accuracy that the flatness of the minimum allows.
struct SampledCase {
    std::string name;
    double (*f)(double);
    double a;
    double b;
    // Permitted distance in x, not in value. A flat minimum needs a loose one: moving 1e-3 away
    // from the vertex of the quartic raises it by only 1e-12.
    double accuracy;
    friend void PrintTo(const SampledCase& c, std::ostream* os) { *os << c.name; }
};

class BrentMinimumSampled : public ::testing::TestWithParam<SampledCase> {};

TEST_P(BrentMinimumSampled, MatchesDenseSampling) {
    const SampledCase& c = GetParam();
    const double t = brent_minimum(c.f, c.a, c.b, 1e-13);
    const int n = 1000000;
    double best_t = c.a;
    double best_f = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= n; ++i) {
        const double x = c.a + (c.b - c.a) * i / n;
        if (const double v = c.f(x); v < best_f) {
            best_f = v;
            best_t = x;
        }
    }
    // The sampled minimum is itself known only to about a grid step, so two steps are the least
    // allowance. For the cosine that is 2 · 2.5 / 1e6 = 5e-6, which overrides its 1e-7; for the
    // quartic 1e-3 prevails over 4e-6.
    EXPECT_NEAR(t, best_t, std::max(c.accuracy, 2.0 * std::abs(c.b - c.a) / n));
    // Closeness in x is not enough for the step case: just below 0.7 the value is near 0.3, but
    // from 0.7 on it is at least 2.7, so a result on the wrong side fails here.
    EXPECT_LE(c.f(t), best_f + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrentMinimumSampled,
    ::testing::Values(SampledCase{"cosine", [](double x) { return std::cos(x); }, 2.0, 4.5, 1e-7},
                      SampledCase{"exp", [](double x) { return std::exp(x) - 2.0 * x; }, -3.0, 3.0, 1e-7},
                      SampledCase{"kink", [](double x) { return std::abs(x - 0.123456); }, 0.0, 1.0, 1e-12},
                      SampledCase{"flat_quartic",
                                  [](double x) { return (x - 0.4) * (x - 0.4) * (x - 0.4) * (x - 0.4); }, -1.0, 1.0,
                                  1e-3},
                      SampledCase{"skewed", [](double x) { return x * std::log(x); }, 0.01, 2.0, 1e-7},
                      SampledCase{"step_jump", [](double x) { return x < 0.7 ? 1.0 - x : 2.0 + x; }, 0.0, 1.0, 1e-12}),
    testing_support::ParamName());

TEST(BrentMinimum, NaNValuesOnlyNarrowTheBracket) {
    // Beyond 0.5 the objective is NaN; the decreasing part ends at 0.5.
    const double t = brent_minimum([](double x) { return x > 0.5 ? kNaN : (x - 0.7) * (x - 0.7); }, 0.0, 1.0, 1e-13);
    // Checked without tolerance, because any result above 0.5 would be a point where the objective
    // is NaN.
    EXPECT_LE(t, 0.5);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(BrentMinimum, DegenerateIntervalReturnsItsPointAtOnce) {
    int evaluations = 0;
    const auto f = [&](double x) {
        ++evaluations;
        return x * x;
    };
    EXPECT_EQ(brent_minimum(f, 0.75, kNaN, 1e-13), 0.75);  // a NaN end gives way to the other
    EXPECT_EQ(brent_minimum(f, 0.75, 0.75, 1e-13), 0.75);
    // The counter runs across both calls above, so 2 is their combined total.
    EXPECT_EQ(evaluations, 2);
}

TEST(BrentMinimum, EvaluationsStayWithinTheIterationLimit) {
    // A rough objective never lets the parabola settle.
    int evaluations = 0;
    const double t = brent_minimum(
        [&](double x) {
            ++evaluations;
            return std::sin(1e6 * x) + x;
        },
        0.0, 1.0, 0.0);
    // With a tolerance of 0 and a sine that completes roughly 159,000 periods over [0, 1], the
    // count has to be held down by a limit rather than by convergence.
    EXPECT_LE(evaluations, 201);
    // Both comparisons are false for NaN, so this rejects a NaN result as well as one outside the
    // interval.
    EXPECT_TRUE(t >= 0.0 && t <= 1.0);
}

}  // namespace
}  // namespace tavrilon
