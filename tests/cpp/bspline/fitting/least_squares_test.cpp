#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::dense_basis;
using testing_support::dense_least_squares;
using testing_support::random_points;
using testing_support::scale_of;

struct LeastSquaresCase {
    std::size_t points;
    std::size_t poles;
    std::size_t degree;
};

class FittingLeastSquares : public ::testing::TestWithParam<LeastSquaresCase> {};

TEST_P(FittingLeastSquares, MatchesDenseNormalEquationsAndLeavesAnOrthogonalResidual) {
    const auto [m, n, p] = GetParam();
    const auto pts = random_points(m, 77 + m + n + p);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    const auto knots = approximation_knots(t, n, p);
    const BasisTable table(knots, p, t);
    const auto poles = least_squares(table, n, 1, IllConditioned::SolveStably,
                                     [&](std::size_t, std::size_t i) { return pts[i]; });
    ASSERT_TRUE(poles);
    ASSERT_EQ(poles->size(), n);
    const auto reference = dense_least_squares(knots, p, t, pts);
    const double scale = scale_of(reference);
    for (std::size_t j = 0; j < n; ++j) EXPECT_LT(distance((*poles)[j], reference[j]), 1e-9 * scale) << j;

    // Normal equations: Σ_i N_j(t_i)·(C(t_i) - P_i) = 0 for every pole j.
    const auto a = dense_basis(knots, p, t);
    for (std::size_t j = 0; j < n; ++j) {
        Vector3D s{0, 0, 0};
        double weight = 0.0;
        for (std::size_t i = 0; i < m; ++i) {
            const Vector3D r = table.point(i, *poles) - pts[i];
            s = s + a[i][j] * r;
            weight += a[i][j] * magnitude(pts[i] - Point3D{0, 0, 0});
        }
        EXPECT_LT(magnitude(s), 1e-10 * (weight + 1.0)) << "pole " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomData, FittingLeastSquares,
                         ::testing::Values(LeastSquaresCase{10, 4, 3}, LeastSquaresCase{40, 10, 3},
                                           LeastSquaresCase{40, 40, 3}, LeastSquaresCase{25, 7, 1},
                                           LeastSquaresCase{60, 12, 2}, LeastSquaresCase{200, 20, 5},
                                           LeastSquaresCase{120, 30, 9}));

TEST(FittingLeastSquaresLines, EveryLineSharesOneFactorisation) {
    const auto a = random_points(30, 11);
    const auto b = random_points(30, 12);
    const auto t = *point_parameters(a, Parametrization::Chordal);
    const auto knots = approximation_knots(t, 8, 3);
    const BasisTable table(knots, 3, t);
    const auto both = least_squares(table, 8, 2, IllConditioned::SolveStably,
                                    [&](std::size_t line, std::size_t i) { return line ? b[i] : a[i]; });
    const auto only_b = least_squares(table, 8, 1, IllConditioned::SolveStably,
                                      [&](std::size_t, std::size_t i) { return b[i]; });
    ASSERT_TRUE(both && only_b);
    for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ((*both)[8 + j], (*only_b)[j]);
}

}  // namespace
}  // namespace tavrilon
