#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "math/factor_refinement.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;

template <std::size_t N>
void expect_near_each(const std::array<double, N>& got, const std::array<double, N>& want, double tol) {
    for (std::size_t i = 0; i < N; ++i) EXPECT_NEAR(got[i], want[i], tol) << "parameter " << i;
}

// Each factorization below has exact coefficients; a start off by about 1e-3
// comes back to it to rounding, an exact start comes back untouched, and a
// start that is not finite is returned as it is.

TEST(FactorRefinement, CubicSplitConverges) {
    // (x - 2)(x^2 - 3x + 5) = x^3 - 5x^2 + 11x - 10.
    const std::array<double, 3> exact{2, -3, 5};
    expect_near_each(refine_cubic_split({2.001, -2.999, 5.002}, -5, 11, -10), exact, 1e-14);
    EXPECT_EQ(refine_cubic_split(exact, -5, 11, -10), exact);
    const auto nan = refine_cubic_split({kNaN, -3, 5}, -5, 11, -10);
    EXPECT_TRUE(std::isnan(nan[0]));
}

TEST(FactorRefinement, TwoQuadraticsConverge) {
    // (x^2 + x + 2)(x^2 - 3x + 0.5) = x^4 - 2x^3 - 0.5x^2 - 5.5x + 1.
    const std::array<double, 4> monic{1, -5.5, -0.5, -2};
    const std::array<double, 4> exact{1, 2, -3, 0.5};
    expect_near_each(refine_two_quadratics({1.001, 1.998, -3.002, 0.501}, monic), exact, 1e-14);
    EXPECT_EQ(refine_two_quadratics(exact, monic), exact);
}

TEST(FactorRefinement, RootAndCubicConverge) {
    // (x - 0.5)(x^3 + x^2 - 2x + 3) = x^4 + 0.5x^3 - 2.5x^2 + 4x - 1.5.
    const std::array<double, 4> monic{-1.5, 4, -2.5, 0.5};
    const std::array<double, 4> exact{0.5, 1, -2, 3};
    expect_near_each(refine_root_and_cubic({0.501, 0.999, -2.002, 3.001}, monic), exact, 1e-14);
    EXPECT_EQ(refine_root_and_cubic(exact, monic), exact);
}

}  // namespace
}  // namespace tavrilon
