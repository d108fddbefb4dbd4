/*
 * Checks the least-squares solver against dense computations, first on knots the test places
 * itself and then through least_squares_fit, which also chooses the knots. Both parameterised
 * suites follow one chain: points give parameters, parameters give knots, and the basis values at
 * the parameters give the poles. The main test is that the fit's residual is orthogonal to the
 * basis functions, which is what makes a fit least-squares and needs no reference solution. The
 * remaining tests cover several lines fitted together and data that cannot determine every pole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/interpolation.hpp"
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

// In each case the pole count lies between degree + 1, the fewest a curve of that degree can have,
// and the number of points.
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
    // One line is fitted, so the sampler ignores its first argument, the line index.
    const auto poles = least_squares(table, n, 1, IllConditioned::SolveStably,
                                     [&](std::size_t, std::size_t i) { return pts[i]; });
    ASSERT_TRUE(poles);
    ASSERT_EQ(poles->size(), n);
    const auto reference = dense_least_squares(knots, p, t, pts);
    // The bound is relative to the size of the reference poles, so it means the same for large and
    // small coordinates.
    const double scale = scale_of(reference);
    for (std::size_t j = 0; j < n; ++j) EXPECT_LT(distance((*poles)[j], reference[j]), 1e-9 * scale) << j;

    // Normal equations: Σ_i N_j(t_i)·(C(t_i) - P_i) = 0 for every pole j.
    const auto a = dense_basis(knots, p, t);
    // The weight sums the magnitudes of the terms that should cancel in s, so the bound follows
    // the rounding error they can leave. Adding 1 keeps the bound above zero when the weight is
    // tiny.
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

// The first case has degree + 1 = 4 poles and therefore no interior knots; {40, 40, 3} has a pole
// for every point.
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
    // Poles come back line after line, so with 8 poles per line those of the second line start at
    // index 8. Equality is exact because solving a line beside another must not change its
    // arithmetic.
    for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ((*both)[8 + j], (*only_b)[j]);
}

// The helix of the long fits: 0.1 rad and 0.02 in height per point.
std::vector<Point3D> slow_helix(std::size_t count) {
    std::vector<Point3D> pts;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = 0.1 * static_cast<double>(i);
        // Each step turns and climbs by the same amount, so all chords are equal up to rounding
        // and the chordal parameters are evenly spaced.
        pts.push_back({std::cos(a), std::sin(a), 0.02 * static_cast<double>(i)});
    }
    return pts;
}

struct KnotChoiceCase {
    std::size_t points;
    std::size_t poles;
    std::size_t degree;
    bool spread;  // whether the spread knots' normal equations factor
};

class FittingLeastSquaresKnots : public ::testing::TestWithParam<KnotChoiceCase> {};

// Spread knots are kept, with the poles of the plain solve, wherever their
// normal equations factor; elsewhere the knots are averaged over evenly
// chosen parameters and the poles still leave a residual orthogonal to every
// basis function. With a pole per point the fit is the interpolation.
TEST_P(FittingLeastSquaresKnots, SpreadWhileTheyFactorEvenlyAveragedElsewhere) {
    const auto [m, n, p, spread] = GetParam();
    const auto pts = slow_helix(m);
    const auto t = *point_parameters(pts, Parametrization::Chordal);
    const auto sampler = [&](std::size_t, std::size_t i) { return pts[i]; };
    const auto spread_knots = approximation_knots(t, n, p);
    auto band = normal_band(BasisTable(spread_knots, p, t), n);
    // Asserting the outcome of the factorisation pins the branch each case takes; otherwise a case
    // could drift to the other branch and still pass.
    ASSERT_EQ(factor_symmetric_band(band, p), spread);

    const auto fit = least_squares_fit(t, n, p, 1, sampler);
    ASSERT_TRUE(fit);
    if (spread) {
        EXPECT_EQ(fit->knots, spread_knots);
        // The poles must match exactly, not just closely: when the spread knots factor, the fit
        // has to be the plain solve itself. Refuse fits here, as the assertion above has shown
        // that the factorisation succeeds.
        EXPECT_EQ(fit->poles, *least_squares(BasisTable(spread_knots, p, t), n, 1, IllConditioned::Refuse, sampler));
        return;
    }
    ASSERT_EQ(fit->knots, evenly_averaged_knots(t, n, p));
    const auto a = dense_basis(fit->knots, p, t);
    const BasisTable table(fit->knots, p, t);
    for (std::size_t j = 0; j < n; ++j) {
        Vector3D r{0, 0, 0};
        for (std::size_t i = 0; i < m; ++i) r = r + a[i][j] * (table.point(i, fit->poles) - pts[i]);
        // The bound grows with the number of terms summed: 224 points allow 2.24e-10, 3000 points
        // allow 3e-9.
        EXPECT_LT(magnitude(r), 1e-12 * static_cast<double>(m)) << "pole " << j;
    }
    if (n == m) {
        const auto interpolation = interpolated(pts, t, p);
        ASSERT_TRUE(interpolation);
        EXPECT_EQ(fit->knots, interpolation->knots);
        for (std::size_t j = 0; j < n; ++j) EXPECT_LT(distance(fit->poles[j], interpolation->poles[j]), 1e-12) << j;
    }
}

// For 224 points of degree 3 the spread knots still factor with 200 poles but no longer with 222,
// so the cases sit on both sides of the change.
INSTANTIATE_TEST_SUITE_P(Helix, FittingLeastSquaresKnots,
                         ::testing::Values(KnotChoiceCase{224, 224, 3, false}, KnotChoiceCase{224, 223, 3, false},
                                           KnotChoiceCase{224, 222, 3, false}, KnotChoiceCase{224, 200, 3, true},
                                           KnotChoiceCase{224, 112, 3, true}, KnotChoiceCase{3000, 3000, 3, false},
                                           KnotChoiceCase{3000, 2990, 5, false}, KnotChoiceCase{3000, 1500, 5, true},
                                           KnotChoiceCase{40, 40, 1, true}, KnotChoiceCase{120, 120, 7, false}));

TEST(FittingLeastSquaresKnots, EqualParametersLeaveAPoleUndetermined) {
    // Two data points share a parameter: whatever the knots, a pole per point
    // cannot be fitted.
    const std::vector<double> t{0.0, 0.5, 0.5, 1.0};
    // Equal parameters give equal rows of basis values, so these four points supply at most three
    // independent equations. Four poles are then undetermined, while three can still be found.
    const std::vector<Point3D> pts{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    EXPECT_FALSE(least_squares_fit(t, 4, 1, 1, [&](std::size_t, std::size_t i) { return pts[i]; }));
    EXPECT_TRUE(least_squares_fit(t, 3, 1, 1, [&](std::size_t, std::size_t i) { return pts[i]; }));
}

}  // namespace
}  // namespace tavrilon
