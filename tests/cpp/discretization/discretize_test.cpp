/*
 * Runs discretize on whole and trimmed curves and checks the parameters, points and deviations it
 * returns. The first tests use loose or very tight criteria on simple curves, where the result can
 * be written down by hand. The last one hands finer results to check_by_sampling, which compares
 * the reported bounds with the curve itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "discretization/discretize.hpp"
#include "discretization_oracle.hpp"
#include "discretization_samples.hpp"

namespace tavrilon {
namespace {

using testing_support::check_by_sampling;
using testing_support::criteria;
using testing_support::ellipse;
using testing_support::unit_circle;

// Whole closed curves: the second pass, exact ends and copies.
TEST(Collect, ClosedCircleGetsThreeSegments) {
    // A chord deviation of 10 would let one segment span the unit circle, so the three segments
    // come from the curve being closed.
    const Discretization3D d = discretize(unit_circle(), criteria(10));
    ASSERT_EQ(d.parameters.size(), 4u);
    // The values are compared exactly, so the products must be formed in this order to round the
    // same way.
    EXPECT_EQ(d.parameters, (std::vector<double>{0, TWO_PI / 3, 2 * (1.0 / 3) * TWO_PI, TWO_PI}));
    // A third of a turn deviates by 1 - cos(π/3) = 0.5, less a rounding error, and its tangents
    // turn π/3 away from the chord at each end.
    EXPECT_EQ(d.chord_deviations, (std::vector<double>(3, 0.4999999999999999)));
    EXPECT_EQ(d.angle_deviations, (std::vector<double>(3, PI / 3)));
    EXPECT_EQ(d.points.back(), d.points.front());
    EXPECT_EQ(d.points.front(), unit_circle().eval_point(0.0));
}

TEST(Collect, TrimmedLineIsOneStraightSegment) {
    const auto line = *TrimmedCurve3D::make(Curve3D(*Line3D::make({1, 2, 3}, {0, 1, 0})), -2.0, 5.0);
    // Even these tight criteria need no second segment, since a line has no deviation. The ends
    // stay at -2 and 5, and 5 along y from (1, 2, 3) gives (1, 7, 3).
    const Discretization3D d = discretize(line, criteria(1e-12, 1e-6));
    EXPECT_EQ(d.parameters, (std::vector<double>{-2.0, 5.0}));
    EXPECT_EQ(d.chord_deviations, (std::vector<double>{0.0}));
    EXPECT_EQ(d.angle_deviations, (std::vector<double>{0.0}));
    EXPECT_EQ(d.points.back(), (Point3D{1, 7, 3}));
}

TEST(Collect, TrimmedCirclesCloseNearlyAWholeTurn) {
    const Curve3D circle(unit_circle());
    // This range falls about 6.3e-12 short of 2π and is treated as closed: three segments, with
    // the last point equal to the first.
    const auto nearly = *TrimmedCurve3D::make(circle, 0.0, TWO_PI * 0.999999999999);
    const Discretization3D closed = discretize(nearly, criteria(10));
    EXPECT_EQ(closed.chord_deviations.size(), 3u);
    EXPECT_EQ(closed.points.back(), closed.points.front());
    // Here about 7.2e-9 is missing, which is enough to stay open. One segment then does, and its
    // end is the evaluated point.
    const auto short_of_it = *TrimmedCurve3D::make(circle, 0.0, 6.2831853);
    const Discretization3D open = discretize(short_of_it, criteria(10));
    EXPECT_EQ(open.chord_deviations.size(), 1u);
    EXPECT_EQ(open.points.back(), unit_circle().eval_point(6.2831853));

    const Curve2D circle2d(*Circle2D::make(1, 2, 3));
    EXPECT_EQ(
        discretize(*TrimmedCurve2D::make(circle2d, 0.0, 6.283185307173303), criteria(100)).chord_deviations.size(), 3u);
    EXPECT_EQ(discretize(*TrimmedCurve2D::make(circle2d, 0.0, 6.2831853), criteria(100)).chord_deviations.size(), 1u);
}

// Whole circles and ellipses: closed over [0, 2π], every segment within the
// bounds it reports and those within the criteria, and the 2D circle on the
// same parameters as the 3D one.
TEST(Discretize, WholeConicsCloseAndHoldTheirBounds) {
    // Both angle limits are below π, so neither is dropped as no limit at all.
    for (const DiscretizationCriteria& c : {criteria(1e-3), criteria(0.05, 0.1), criteria(1e-6, 2.0)}) {
        const Ellipse3D e = ellipse(4, 0.5);
        const Discretization3D d = discretize(e, c);
        check_by_sampling(
            d, c, [&](double t) { return e.eval_point(t); }, [&](double t) { return e.eval_derivative(t, 1); }, 4.0);
        EXPECT_EQ(d.parameters.front(), 0.0);
        EXPECT_EQ(d.parameters.back(), TWO_PI);
        EXPECT_EQ(d.points.back(), d.points.front());

        const Circle3D circle = *Circle3D::from_frame(Frame3D::world(), 2.0);
        const Discretization3D d3 = discretize(circle, c);
        const Discretization2D d2 = discretize(*Circle2D::make(0, 0, 2.0), c);
        // The 2D result is not sampled itself. Having the same parameters and chord deviations
        // ties it to the 3D result that is sampled next.
        EXPECT_EQ(d2.parameters, d3.parameters);
        EXPECT_EQ(d2.chord_deviations, d3.chord_deviations);
        check_by_sampling(
            d3, c, [&](double t) { return circle.eval_point(t); },
            [&](double t) { return circle.eval_derivative(t, 1); }, 2.0);
    }
}

}  // namespace
}  // namespace tavrilon
