// The Givens factorisation of the observation matrix: least squares against
// a dense solve, the rank test, and the fallback of least_squares where the
// normal equations fail their pivot test.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/band_qr.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using testing_support::dense_basis;
using testing_support::dense_least_squares;
using testing_support::helix_points;
using testing_support::random_points;
using testing_support::scale_of;

// Σ_i N_j(t_i)·(C(t_i) - P_i) for pole j: zero for every j at the least
// squares solution.
std::vector<Vector3D> normal_residuals(std::span<const double> knots, std::size_t degree, std::span<const double> t,
                                       std::span<const Point3D> pts, std::span<const Point3D> poles) {
    const auto a = dense_basis(knots, degree, t);
    std::vector<Vector3D> out(poles.size(), Vector3D{0, 0, 0});
    for (std::size_t i = 0; i < t.size(); ++i) {
        Point3D c{0, 0, 0};
        for (std::size_t j = 0; j < poles.size(); ++j) {
            c.x += a[i][j] * poles[j].x;
            c.y += a[i][j] * poles[j].y;
            c.z += a[i][j] * poles[j].z;
        }
        for (std::size_t j = 0; j < poles.size(); ++j) out[j] = out[j] + a[i][j] * (c - pts[i]);
    }
    return out;
}

struct QrCase {
    std::size_t points;
    std::size_t poles;
    std::size_t degree;
};

class FittingBandQr : public ::testing::TestWithParam<QrCase> {};

// On systems the normal equations solve well, both factorisations agree with
// a dense solve.
TEST_P(FittingBandQr, MatchesTheDenseSolve) {
    const auto [m, n, p] = GetParam();
    const auto pts = random_points(m, 900 + m + n + p);
    const auto t = *point_parameters(pts, Parametrization::Chordal);
    const auto knots = approximation_knots(t, n, p);
    const BasisTable table(knots, p, t);
    const BandQr qr(table, n);
    ASSERT_TRUE(qr.full_rank());
    EXPECT_GT(qr.reciprocal_condition(), 1e-8);
    std::vector<Point3D> poles(n);
    qr.solve([&](std::size_t i) { return pts[i]; }, poles);

    const auto reference = dense_least_squares(knots, p, t, pts);
    for (std::size_t j = 0; j < n; ++j) EXPECT_LT(distance(poles[j], reference[j]), 1e-9 * scale_of(reference)) << j;
}

INSTANTIATE_TEST_SUITE_P(RandomData, FittingBandQr,
                         ::testing::Values(QrCase{10, 4, 3}, QrCase{40, 12, 3}, QrCase{25, 7, 1}, QrCase{60, 20, 2},
                                           QrCase{200, 30, 5}, QrCase{30, 30, 3}, QrCase{120, 40, 9}));

TEST(FittingBandQrRank, DataMissingFromASpanIsRankDeficient) {
    // Every parameter in the first span of two: the last pole sees no data.
    const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const std::vector<double> t{0.0, 0.1, 0.2, 0.3, 0.4, 0.45};
    const BasisTable table(knots, 3, t);
    const BandQr qr(table, 5);
    EXPECT_FALSE(qr.full_rank());
    EXPECT_EQ(qr.reciprocal_condition(), 0.0);
    // A NaN parameter poisons the matrix.
    const std::vector<double> nan_t{0.0, 0.2, std::nan(""), 0.7, 1.0};
    EXPECT_FALSE(BandQr(BasisTable(knots, 3, nan_t), 5).full_rank());
}

// Collinear points with a pole each: the normal equations square a
// condition of about 1e7 past their pivot test, the observation matrix
// solves it, and the fit passes through every point.
TEST(FittingBandQrFallback, SolvesWhatTheNormalEquationsRefuse) {
    std::vector<Point3D> pts;
    for (int i = 0; i < 100; ++i) pts.push_back({double(i), 0.0, 0.0});
    const auto t = *point_parameters(pts, Parametrization::Chordal);
    const auto knots = approximation_knots(t, 100, 3);
    const BasisTable table(knots, 3, t);
    auto band = normal_band(table, 100);
    EXPECT_FALSE(factor_symmetric_band(band, 3));
    const auto sampler = [&](std::size_t, std::size_t i) { return pts[i]; };
    EXPECT_FALSE(least_squares(table, 100, 1, IllConditioned::Refuse, sampler));
    const auto poles = least_squares(table, 100, 1, IllConditioned::SolveStably, sampler);
    ASSERT_TRUE(poles);
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_LT(distance(table.point(i, *poles), pts[i]), 1e-9) << i;
    for (const Point3D& q : *poles) EXPECT_EQ(q.y, 0.0);
    const auto curve = approximate_curve(pts, 3, 100, Parametrization::Chordal);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->pole_count(), 100u);
}

// Near the point count the normal equations fail on smooth data; the
// fallback leaves a residual orthogonal to every basis function.
TEST(FittingBandQrFallback, HelixNearItsPointCountIsLeastSquares) {
    const auto pts = helix_points(200);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    for (std::size_t n : {198u, 199u, 200u}) {
        const auto knots = approximation_knots(t, n, 3);
        const BasisTable table(knots, 3, t);
        auto band = normal_band(table, n);
        EXPECT_FALSE(factor_symmetric_band(band, 3)) << n;
        const auto poles = least_squares(table, n, 1, IllConditioned::SolveStably,
                                         [&](std::size_t, std::size_t i) { return pts[i]; });
        ASSERT_TRUE(poles) << n;
        for (const Vector3D& r : normal_residuals(knots, 3, t, pts, *poles)) EXPECT_LT(magnitude(r), 1e-12) << n;
    }
}

// One factorisation serves several lines: each line equals its own solve.
TEST(FittingBandQrFallback, LinesShareTheRotations) {
    std::vector<Point3D> a;
    std::vector<Point3D> b;
    for (int i = 0; i < 100; ++i) {
        a.push_back({double(i), 0.0, 0.0});
        b.push_back({double(i), std::sin(0.3 * i), std::cos(0.2 * i)});
    }
    const auto t = *point_parameters(a, Parametrization::Chordal);
    const auto knots = approximation_knots(t, 100, 3);
    const BasisTable table(knots, 3, t);
    auto band = normal_band(table, 100);
    ASSERT_FALSE(factor_symmetric_band(band, 3));
    const auto both = least_squares(table, 100, 2, IllConditioned::SolveStably,
                                    [&](std::size_t line, std::size_t i) { return line ? b[i] : a[i]; });
    const auto only_b = least_squares(table, 100, 1, IllConditioned::SolveStably,
                                      [&](std::size_t, std::size_t i) { return b[i]; });
    ASSERT_TRUE(both && only_b);
    for (std::size_t j = 0; j < 100; ++j) EXPECT_EQ((*both)[100 + j], (*only_b)[j]);
}

}  // namespace
}  // namespace tavrilon
