/*
 * Checks that interpolation reaches its data over a wide range of point counts and degrees, and
 * that several lines solved together on one basis table get the same poles as lines solved alone.
 * Parameters are computed first, knots and basis values follow from them, and the solved poles are
 * judged on an evaluated curve or against a second solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/parameters.hpp"
#include "fitting_support.hpp"

namespace tavrilon {
namespace {

using E = BSplineConstructionError;
using testing_support::curve_of;
using testing_support::random_points;
using testing_support::scale_of;

struct InterpolationCase {
    std::size_t points;
    std::size_t degree;
};

class FittingInterpolationOracle : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(FittingInterpolationOracle, PassesThroughEveryPoint) {
    const auto [count, degree] = GetParam();
    for (const auto mode : {Parametrization::Chordal, Parametrization::Centripetal}) {
        const auto pts = random_points(count, 1000 + count * 31 + degree);
        const auto t = *point_parameters(pts, mode);
        const Fit fit = *interpolated(pts, t, degree);
        ASSERT_EQ(fit.poles.size(), count);
        // Interpolation uses as many poles as points, so 37 points of degree 4 need 37 + 4 + 1 =
        // 42 knots.
        ASSERT_EQ(fit.knots.size(), count + degree + 1);
        EXPECT_EQ(fit.poles.front(), pts.front());
        EXPECT_EQ(fit.poles.back(), pts.back());
        const BSplineCurve3D curve = curve_of(degree, fit);
        const double tol = 1e-12 * scale_of(pts);
        double worst = 0.0;
        // Keeping the largest distance gives one check for each mode instead of up to 2000.
        for (std::size_t i = 0; i < count; ++i) worst = std::max(worst, distance(curve.eval_point(t[i]), pts[i]));
        EXPECT_LE(worst, tol) << count << " points, degree " << degree;
    }
}

std::vector<InterpolationCase> interpolation_cases() {
    std::vector<InterpolationCase> cases;
    for (std::size_t n : {2u, 3u, 5u, 10u, 11u, 37u, 200u, 2000u}) {
        // 3 points run degrees 1 and 2, since the degree has to stay below the point count; the
        // cap of 9 takes over from 10 points on.
        for (std::size_t p = 1; p <= 9 && p < n; ++p) cases.push_back({n, p});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RandomData, FittingInterpolationOracle, ::testing::ValuesIn(interpolation_cases()),
                         [](const auto& case_info) {
                             return std::to_string(case_info.param.points) + "_points_degree_" +
                                    std::to_string(case_info.param.degree);
                         });

TEST(FittingInterpolation, GridLinesShareOneFactorisation) {
    // Three lines on one table equal three separate solves.
    const auto a = random_points(12, 1);
    const auto b = random_points(12, 2);
    const auto c = random_points(12, 3);
    const std::vector<double> t = *point_parameters(a, Parametrization::Chordal);
    const auto knots = averaged_knots(t, 3);
    const BasisTable table(knots, 3, t);
    const std::vector<const std::vector<Point3D>*> lines{&a, &b, &c};
    const auto all = interpolation(table, 3, [&](std::size_t line, std::size_t k) { return (*lines[line])[k]; });
    ASSERT_EQ(all.size(), 36u);
    for (std::size_t line = 0; line < 3; ++line) {
        // The lone solve gets the same t, not parameters of its own line; otherwise its knots and
        // poles would differ.
        const Fit one = *interpolated(*lines[line], t, 3);
        for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(all[line * 12 + k], one.poles[k]);
    }
}

}  // namespace
}  // namespace tavrilon
