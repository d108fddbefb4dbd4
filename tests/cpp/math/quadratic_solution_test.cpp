#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "math/quadratic_solution.hpp"

namespace tavrilon {
namespace {

using Kind = QuadraticSolution::Kind;

struct QuadCase {
    std::string name;
    double a, b, c, linear_threshold, confusion;
    Kind kind;
    double first = 0, second = 0;
    double value_tol = 0;
};

void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.name; }

class QuadraticSolutionTable : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadraticSolutionTable, Outcome) {
    const QuadCase& c = GetParam();
    const QuadraticSolution s = QuadraticSolution::solve(c.a, c.b, c.c, c.linear_threshold, c.confusion);
    ASSERT_EQ(s.kind, c.kind);
    if (c.kind == Kind::Two || c.kind == Kind::Touching || c.kind == Kind::One) {
        EXPECT_NEAR(s.first, c.first, c.value_tol);
    }
    if (c.kind == Kind::Two) {
        EXPECT_NEAR(s.second, c.second, c.value_tol);
        EXPECT_LE(s.first, s.second);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuadraticSolutionTable,
    ::testing::Values(
        // Linear below the threshold on |a|.
        QuadCase{"degenerate", 0, 1e-8, 5, 1e-12, 1e-7, Kind::Degenerate},
        QuadCase{"linear", 1e-13, 2, -4, 1e-12, 1e-7, Kind::One, 2},
        QuadCase{"linear_negative_a", -1e-13, -4, 2, 1e-12, 1e-7, Kind::One, 0.5},
        // Quadratic outcomes.
        QuadCase{"two_ordered", 1, -3, 2, 1e-12, 1e-7, Kind::Two, 1, 2},
        QuadCase{"two_negative_a", -1, 3, -2, 1e-12, 1e-7, Kind::Two, 1, 2},
        QuadCase{"two_zero_b", 1, 0, -4, 1e-12, 1e-7, Kind::Two, -2, 2},
        QuadCase{"two_negative_zero_b", 1, -0.0, -4, 1e-12, 1e-7, Kind::Two, -2, 2},
        QuadCase{"two_zero_c", 1, -3, 0, 1e-12, 1e-7, Kind::Two, 0, 3},
        QuadCase{"two_far_apart", 1, -1e8, 1, 1e-12, 1e-7, Kind::Two, 1e-8, 1e8, 1e-22},
        QuadCase{"none", 1, 0, 1, 1e-12, 1e-7, Kind::None},
        QuadCase{"exact_touching", 1, -2, 1, 1e-12, 0, Kind::Touching, 1},
        // Roots ±1e-8 are within confusion of each other.
        QuadCase{"touching_by_confusion", 1, 0, -1e-16, 1e-12, 1e-7, Kind::Touching, 0},
        QuadCase{"near_miss_by_confusion", 1, 0, 1e-16, 1e-12, 1e-7, Kind::Touching, 0},
        // Half-gap 2^-26 below the noise allowance, with no confusion at all.
        QuadCase{"touching_by_noise", 1, -2, 1 - 0x1p-52, 1e-12, 0, Kind::Touching, 1},
        // The confusion distance is relative above magnitude 1: roots 1e6 ± 0.05.
        QuadCase{"relative_touching", 1, -2e6, 1e12 - 0.0025, 1e-12, 1e-7, Kind::Touching, 1e6},
        QuadCase{"relative_apart", 1, -2e6, 1e12 - 0.04, 1e-12, 1e-7, Kind::Two, 1e6 - 0.2, 1e6 + 0.2, 1e-3},
        // Thresholds that admit nothing (NaN or negative, as a caller's
        // tolerance may be): exact zeros still decide, and no root is NaN.
        QuadCase{"zero_a_negative_threshold", 0, 2, -4, -1, 1e-7, Kind::One, 2},
        QuadCase{"zero_a_nan_threshold", 0, 2, -4, std::numeric_limits<double>::quiet_NaN(), 1e-7, Kind::One, 2},
        QuadCase{"zero_b_negative_confusion", 0, 0, 5, 1e-12, -1, Kind::Degenerate},
        QuadCase{"zero_b_nan_confusion", 0, 0, 5, 1e-12, std::numeric_limits<double>::quiet_NaN(), Kind::Degenerate},
        // Roots beyond the double range: a linear root that overflows is
        // none; a vertex that overflows leaves the near root alone.
        QuadCase{"linear_root_overflows", 0, 1e-300, 1e300, 1e-12, 0, Kind::None},
        QuadCase{"vertex_overflows", 1e-320, 2, -4, 0, 0, Kind::One, 2},
        // Products that underflow or overflow: solved in exactly scaled units.
        QuadCase{"tiny_outer_coefficients", 1e-30, 0, -1e-300, 0, 0, Kind::Two, -1e-135, 1e-135, 1e-149},
        QuadCase{"huge_outer_coefficients", 1e300, 0, -1e300, 0, 0, Kind::Two, -1, 1, 1e-15},
        QuadCase{"huge_roots", 1, -(1e100 + 2e200), 2e300, 0, 0, Kind::Two, 1e100, 2e200, 1e86},
        // The confusion stays relative to |vertex| + 1 in the caller's variable.
        QuadCase{"tiny_touching_by_confusion", 1e-300, 0, -1e-310, 0, 1e-3, Kind::Touching, 0}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(QuadraticSolution, RandomTwoRootCasesHaveSmallResiduals) {
    std::mt19937_64 rng(91);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 2000; ++i) {
        const double a = std::ldexp(u(rng), static_cast<int>(rng() % 20) - 10);
        const double b = std::ldexp(u(rng), static_cast<int>(rng() % 20) - 10);
        const double c = std::ldexp(u(rng), static_cast<int>(rng() % 20) - 10);
        const QuadraticSolution s = QuadraticSolution::solve(a, b, c, 1e-12, 1e-7);
        if (s.kind != Kind::Two) continue;
        ASSERT_LT(s.first, s.second);
        for (double x : {s.first, s.second}) {
            const double scale = std::fabs(a * x * x) + std::fabs(b * x) + std::fabs(c);
            EXPECT_LE(std::fabs((a * x + b) * x + c), 8 * 0x1p-52 * scale) << a << " " << b << " " << c;
        }
    }
}

}  // namespace
}  // namespace tavrilon
