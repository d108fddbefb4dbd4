#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"
#include "bspline/fitting/parameters.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::helix_points;
using testing_support::kNaN;

TEST(FittingCholesky, RefusesASmallPivot) {
    // Every parameter in the first span of five: the last basis functions see
    // no data and their diagonal entries stay zero.
    const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const std::vector<double> t{0.0, 0.1, 0.2, 0.3, 0.4, 0.45};
    const BasisTable table(knots, 3, t);
    auto band = normal_band(table, 5);
    EXPECT_FALSE(factor_symmetric_band(band, 3));
    const std::vector<Point3D> pts(6, Point3D{1, 2, 3});
    EXPECT_FALSE(
        least_squares(table, 5, 1, IllConditioned::SolveStably, [&](std::size_t, std::size_t i) { return pts[i]; }));

    // NaN on the diagonal is refused too; an empty band factors.
    std::vector<double> nan_band{0.0, kNaN};
    EXPECT_FALSE(factor_symmetric_band(nan_band, 1));
    std::vector<double> empty;
    EXPECT_TRUE(factor_symmetric_band(empty, 2));
    // A pivot just above 1e-12 of the largest diagonal passes, at it fails.
    std::vector<double> above{0.0, 1.0, 0.0, 2e-12 * 1.0000001};
    EXPECT_TRUE(factor_symmetric_band(above, 1));
    std::vector<double> at{0.0, 2.0, 0.0, 2e-12};
    EXPECT_FALSE(factor_symmetric_band(at, 1));
}

TEST(FittingCholesky, NonFinitePolesAreRefused) {
    auto pts = helix_points(20);
    pts[7].y = kNaN;
    const auto t = *point_parameters(helix_points(20), Parametrization::Chordal);
    const auto knots = approximation_knots(t, 6, 3);
    const BasisTable table(knots, 3, t);
    EXPECT_FALSE(
        least_squares(table, 6, 1, IllConditioned::SolveStably, [&](std::size_t, std::size_t i) { return pts[i]; }));
}

}  // namespace
}  // namespace tavrilon
