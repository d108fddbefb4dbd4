/*
 * Checks least-squares fitting with at most as many poles as points, from the symmetric band
 * solver up to approximate_curve. Parameters are computed first, knots are placed for a chosen
 * pole count, the basis is tabulated at the parameters and the normal equations are solved on that
 * table. The poles are compared with a dense solution and with the condition that the residual is
 * orthogonal to the basis. A refused pivot or a non-finite pole leaves least_squares without a
 * result, while approximate_curve answers with an error code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::dense_basis;
using testing_support::dense_least_squares;
using testing_support::helix_points;
using testing_support::kNaN;
using testing_support::random_points;
using testing_support::scale_of;

// A case needs degree < poles <= points. The list reaches both limits: 4 poles of degree 3 make a
// single span, and 40 poles for 40 points leave no freedom, so that fit is an interpolation.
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
    // The 1 is the number of lines that share the table. The callback receives the line and the
    // point index, and with one line the first is ignored.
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
        // weight adds up the sizes of the terms that should cancel, so the tolerance follows the
        // rounding error of this pole's sum. The added 1.0 keeps it from vanishing where the terms
        // are small.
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

TEST(FittingCholesky, RefusesASmallPivot) {
    // Every parameter in the first span of five: the last basis functions see
    // no data and their diagonal entries stay zero.
    const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    // The knots give 9 - 3 - 1 = 5 poles, and the last basis function lives on [0.5, 1]. The
    // largest parameter is 0.45, so six points, enough by count, still say nothing about that
    // pole.
    const std::vector<double> t{0.0, 0.1, 0.2, 0.3, 0.4, 0.45};
    const BasisTable table(knots, 3, t);
    auto band = normal_band(table, 5);
    EXPECT_FALSE(factor_symmetric_band(band, 3));
    const std::vector<Point3D> pts(6, Point3D{1, 2, 3});
    EXPECT_FALSE(least_squares(table, 5, 1, IllConditioned::SolveStably,
        [&](std::size_t, std::size_t i) { return pts[i]; }));

    // NaN on the diagonal is refused too; an empty band factors.
    std::vector<double> nan_band{0.0, kNaN};
    // Each row of this band holds two values with the diagonal last, so NaN is the pivot. NaN
    // fails every ordered comparison, so a test that merely refused small pivots would let it
    // through.
    EXPECT_FALSE(factor_symmetric_band(nan_band, 1));
    std::vector<double> empty;
    EXPECT_TRUE(factor_symmetric_band(empty, 2));
    // A pivot just above 1e-12 of the largest diagonal passes, at it fails.
    std::vector<double> above{0.0, 1.0, 0.0, 2e-12 * 1.0000001};
    EXPECT_TRUE(factor_symmetric_band(above, 1));
    // The limit is 1e-12 · 2.0 = 2e-12, equal to the second pivot, which the zero beside it leaves
    // unchanged. Equality is refused, so the comparison is strict.
    std::vector<double> at{0.0, 2.0, 0.0, 2e-12};
    EXPECT_FALSE(factor_symmetric_band(at, 1));
}

TEST(FittingCholesky, NonFinitePolesAreRefused) {
    auto pts = helix_points(20);
    pts[7].y = kNaN;
    // The parameters come from an unchanged helix, so knots, table and matrix are finite and the
    // pivots give no reason to refuse. NaN enters through the right-hand side alone and reaches
    // the poles.
    const auto t = *point_parameters(helix_points(20), Parametrization::Chordal);
    const auto knots = approximation_knots(t, 6, 3);
    const BasisTable table(knots, 3, t);
    EXPECT_FALSE(least_squares(table, 6, 1, IllConditioned::SolveStably,
        [&](std::size_t, std::size_t i) { return pts[i]; }));
}

// ---- the curve entry ----

TEST(FittingApproximate, ChecksInOrder) {
    const auto pts = helix_points(10);
    std::vector<Point3D> repeated = pts;
    repeated[4] = repeated[3];
    const auto c = Parametrization::Centripetal;
    // After the points come the degree and the pole count. The order is point count, degree range,
    // pole count, non-finite points, coincident points. Degree 3 needs at least 4 poles, so 0 and
    // 3 are refused, and ten points allow at most 10.
    EXPECT_EQ(approximate_curve(std::vector<Point3D>{{0, 0, 0}}, 0, 0, c).error(), E::TooFewPoints);
    EXPECT_EQ(approximate_curve(pts, 0, 0, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_curve(pts, 26, 30, c).error(), E::DegreeOutOfRange);
    EXPECT_EQ(approximate_curve(pts, 3, 0, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_curve(pts, 3, 3, c).error(), E::DegreeTooHighForPoints);
    EXPECT_EQ(approximate_curve(pts, 3, 11, c).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_curve(repeated, 3, 11, c).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_curve(repeated, 3, 5, c).error(), E::CoincidentPoints);
    std::vector<Point3D> repeated_with_nan = repeated;
    repeated_with_nan[8].z = kNaN;
    EXPECT_EQ(approximate_curve(repeated_with_nan, 3, 11, c).error(), E::TooManyPoles);
    EXPECT_EQ(approximate_curve(repeated_with_nan, 3, 5, c).error(), E::NonFinitePoint);
    EXPECT_TRUE(approximate_curve(pts, 3, 10, c));
}

TEST(FittingApproximate, SingularSystemIsAPoleCountMismatch) {
    // A step of 2e-7 beside a length of 1e10 vanishes: two parameters are
    // equal, the approximation knots double there, and the pole between them
    // sees no data.
    const std::vector<Point3D> pts{{0, 0, 0}, {5e9, 0, 0}, {5e9, 2e-7, 0}, {1e10, 0, 0}};
    // Doubles near 5e9 are about 1e-6 apart, so adding 2e-7 is lost and the parameters are 0, 0.5,
    // 0.5, 1. Three distinct values cannot determine four poles of degree 1, but they do determine
    // three.
    EXPECT_EQ(approximate_curve(pts, 1, 4, Parametrization::Chordal).error(), E::PoleCountMismatch);
    EXPECT_TRUE(approximate_curve(pts, 1, 3, Parametrization::Chordal));
    // Non-finite data is refused before any solve.
    auto bad = helix_points(12);
    bad[5].x = kNaN;
    EXPECT_EQ(approximate_curve(bad, 3, 6, Parametrization::Chordal).error(), E::NonFinitePoint);
}

TEST(FittingApproximate, ShapeOfTheResult) {
    const auto pts = helix_points(50);
    const auto curve = approximate_curve(pts, 3, 12, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->pole_count(), 12u);
    EXPECT_EQ(curve->degree(), 3u);
    // 12 poles of degree 3 need 16 knots; four at each end leave 8 inside.
    EXPECT_EQ(curve->multiplicities().front(), 4u);
    EXPECT_EQ(curve->multiplicities().back(), 4u);
    EXPECT_EQ(curve->bounds(), (Domain{0.0, 1.0}));
    EXPECT_FALSE(curve->is_rational());
    EXPECT_FALSE(curve->has_span_tree());
    // A single Bezier span.
    const auto bezier = approximate_curve(pts, 3, 4, Parametrization::Chordal);
    ASSERT_TRUE(bezier);
    // 4 poles need 8 knots, and the ends take them all, so two distinct values remain.
    EXPECT_EQ(bezier->knots().size(), 2u);
}

TEST(FittingApproximate, CollinearPointsGiveCollinearPoles) {
    std::vector<Point3D> pts;
    for (int i = 0; i < 30; ++i) {
        // The sine changes by at most about 0.96 between neighbouring i, so s grows by at least
        // 0.7 each time: the spacing is uneven, yet the points neither meet nor turn back.
        const double s = i + 0.3 * std::sin(i * 1.0);
        pts.push_back({1 + 2 * s, -1 + s, 3 - 0.5 * s});
    }
    // Each pole is a weighted sum of the points whose weights add up to one, because the basis can
    // reproduce a constant. Points on a line therefore give poles on that line.
    const auto curve = approximate_curve(pts, 3, 7, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    const Vector3D dir{2, 1, -0.5};
    for (const Point3D& q : curve->poles()) {
        // The cross product vanishes for an offset parallel to dir and its rounding error grows
        // with the offset, so the tolerance does too. The 1e-12 covers a pole close to pts[0],
        // where the relative part is almost nothing.
        EXPECT_LT(magnitude(cross(q - pts[0], dir)), 1e-10 * magnitude(q - pts[0]) + 1e-12);
    }
}

}  // namespace
}  // namespace tavrilon
