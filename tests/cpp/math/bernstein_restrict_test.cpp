/*
 * Checks that restricting a Bézier curve's control points to a parameter interval [a, b] gives
 * points that trace the same curve over that interval. The restriction overwrites the span it is
 * given, so the tests keep a copy or literal values to compare with. An evaluator written here,
 * independent of the code under test, compares random curves at matching parameters to a small
 * tolerance, while the special cases demand exact equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "math/bernstein_restrict.hpp"
#include "param_name.hpp"

namespace tavrilon {
namespace {

// Evaluates the curve at s by repeated interpolation in place, so p is taken by value and must not
// be empty. Ascending k matters: p[k + 1] still holds the previous round's value when p[k] is
// overwritten. For 0, 4, 8, 16 at s = 0.5 the rounds give 2, 6, 12, then 4, 9, then 6.5.
template <std::size_t D>
std::array<double, D> de_casteljau(std::vector<std::array<double, D>> p, double s) {
    for (std::size_t r = 1; r < p.size(); ++r) {
        for (std::size_t k = 0; k + r < p.size(); ++k) {
            for (std::size_t c = 0; c < D; ++c) p[k][c] = (1.0 - s) * p[k][c] + s * p[k + 1][c];
        }
    }
    return p[0];
}

struct RestrictCase {
    std::string name;
    double a;
    double b;
    friend void PrintTo(const RestrictCase& c, std::ostream* os) { *os << c.name; }
};

class Restrict : public ::testing::TestWithParam<RestrictCase> {};

TEST_P(Restrict, PieceMatchesTheOriginalOnTheSubInterval) {
    const RestrictCase& c = GetParam();
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    for (std::size_t n = 1; n <= 8; ++n) {
        std::vector<std::array<double, 4>> original(n);
        // The first three coordinates lie in [-3, 3], while the fourth is kept between 0.5 and 3.5
        // and so never reaches zero.
        for (auto& p : original) p = {coord(rng), coord(rng), coord(rng), 0.5 + std::abs(coord(rng))};
        std::vector<std::array<double, 4>> piece = original;
        bernstein::restrict<4>(std::span<std::array<double, 4>>(piece), c.a, c.b);
        for (int i = 0; i <= 10; ++i) {
            const double s = i / 10.0;
            const auto got = de_casteljau(piece, s);
            // The piece's own parameter s runs over [0, 1] and maps linearly into [a, b]: with a =
            // 0.2 and b = 0.65, s = 0.5 lands at 0.425 on the original.
            const auto want = de_casteljau(original, c.a + s * (c.b - c.a));
            for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-13) << "n " << n << " s " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Restrict,
                         ::testing::Values(RestrictCase{"left_half", 0.0, 0.5}, RestrictCase{"right_part", 0.3, 1.0},
                                           RestrictCase{"inner", 0.2, 0.65}, RestrictCase{"thin", 0.4, 0.4001},
                                           RestrictCase{"whole", 0.0, 1.0}),
                         testing_support::ParamName());

TEST(Restrict, WholeRangeAndSinglePointsAreUntouched) {
    std::vector<std::array<double, 2>> points{{1.0, 2.0}, {0.1, -0.3}, {7.0, 1e-300}};
    const auto before = points;
    bernstein::restrict<2>(std::span<std::array<double, 2>>(points), 0.0, 1.0);
    EXPECT_EQ(points, before);

    std::vector<std::array<double, 2>> single{{3.0, 4.0}};
    bernstein::restrict<2>(std::span<std::array<double, 2>>(single), 0.25, 0.5);
    EXPECT_EQ(single[0], (std::array<double, 2>{3.0, 4.0}));
}

TEST(Restrict, LeftHalfIsTheDeCasteljauSplit) {
    // Only the second cut runs, with f = 0.5: the left half of the split.
    std::vector<std::array<double, 1>> points{{0.0}, {4.0}, {8.0}, {16.0}};
    bernstein::restrict<1>(std::span<std::array<double, 1>>(points), 0.0, 0.5);
    // These are the first entries of the successive rounds: 0, then 2, then (2 + 6) / 2 = 4, then
    // (4 + 9) / 2 = 6.5. All are exact in binary, so plain equality holds.
    EXPECT_EQ(points, (std::vector<std::array<double, 1>>{{0.0}, {2.0}, {4.0}, {6.5}}));
}

}  // namespace
}  // namespace tavrilon
