/*
 * Checks the banded solve for interpolation poles: averaged knots give a square collocation band,
 * which is factored in place and then applied to a copy of the points. Factoring must come first,
 * because substitution reads the factors from the same array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bspline/fitting/band_lu.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/parameters.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::dense_basis;
using testing_support::dense_solve;
using testing_support::random_points;
using testing_support::scale_of;

TEST(FittingBandLU, SolvesLikeADenseSolver) {
    const auto pts = random_points(30, 7);
    const auto t = *point_parameters(pts, Parametrization::Centripetal);
    for (std::size_t p : {1u, 2u, 3u, 5u}) {
        const auto knots = averaged_knots(t, p);
        const BasisTable table(knots, p, t);
        auto band = collocation_band(table);
        // With averaged knots a row reaches at most p - 1 columns either side of the diagonal, so
        // degree 1 has half-width 0, a plain diagonal.
        factor_band(band, p - 1);
        std::vector<Point3D> x = pts;
        substitute_band(band, p - 1, x);
        const auto reference = dense_solve(dense_basis(knots, p, t), pts);
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_LT(distance(x[i], reference[i]), 1e-9 * scale_of(reference)) << "degree " << p << " pole " << i;
        }
    }
}

TEST(FittingBandLU, ZeroPivotIsNotReported) {
    // A singular 2 x 2 band of half-width 1: the factors turn non-finite.
    std::vector<double> band{0, 0, 1, 1, 1, 0};
    factor_band(band, 1);
    std::vector<Point3D> x{{1, 1, 1}, {2, 2, 2}};
    substitute_band(band, 1, x);
    // One non-finite point is enough.
    EXPECT_FALSE(is_finite(x[0]) && is_finite(x[1]));
}

}  // namespace
}  // namespace tavrilon
