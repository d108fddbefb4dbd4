/*
 * Checks the table of basis values per parameter: each row holds degree + 1 values and the index
 * of the first pole they belong to. Rows are compared with a recursive evaluation, then combined
 * with poles into a curve point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::cox_de_boor_basis;

TEST(FittingBasisTable, MatchesTheRecursiveBasis) {
    const std::vector<double> knots{0, 0, 0, 0, 0.2, 0.5, 0.5, 0.9, 1, 1, 1, 1};
    const std::vector<double> t{0.0, 0.1, 0.2, 0.2, 0.35, 0.5, 0.7, 0.9, 0.95, 1.0};
    const BasisTable table(knots, 3, t);
    ASSERT_EQ(table.rows(), t.size());
    EXPECT_EQ(table.order(), 4u);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::size_t first = table.first_pole(i);
        // The span starting at a knot holds it; 1 lands in the last span.
        EXPECT_LE(knots[first + 3], t[i]);
        // 12 knots make 8 poles, so the last non-empty span is 7, from 0.9 to 1.
        EXPECT_LE(first + 3, knots.size() - 5);
        const std::vector<double> all = cox_de_boor_basis(knots, 3, t[i]);
        for (std::size_t j = 0; j + 4 < knots.size(); ++j) {
            const double expected = all[j];
            // Poles outside the row's four count as 0, so a row placed at the wrong span fails
            // too.
            const double got = j >= first && j <= first + 3 ? table.values(i)[j - first] : 0.0;
            EXPECT_NEAR(got, expected, 1e-15) << "row " << i << " pole " << j;
        }
    }
    EXPECT_EQ(table.first_pole(9), 4u);
}

TEST(FittingBasisTable, PointStopsAtTheLastPole) {
    const std::vector<double> knots{0, 0, 1, 1};
    const std::vector<double> t{0.25};
    const BasisTable table(knots, 1, t);
    const std::vector<Point3D> poles{{4, 0, 0}, {8, 0, 0}};
    // The weights at 0.25 are 0.75 and 0.25, giving 0.75 * 4 + 0.25 * 8 = 5.
    EXPECT_EQ(table.point(0, poles), (Point3D{5, 0, 0}));
    // With only the first pole the second term is left out.
    EXPECT_EQ(table.point(0, std::span(poles).first(1)), (Point3D{3, 0, 0}));
}

}  // namespace
}  // namespace tavrilon
