/*
 * Checks one branch of a hyperbola against its geometric definitions, its derivative pattern and
 * its stationary points, then the errors for bad input. The first two tests use a tilted frame,
 * and the first measures points back in that frame, so a mix-up of axes would show.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "curve_extrema_oracle.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// The given x direction is not quite perpendicular to the normal (their dot product is -0.1), so
// tests read the axes from frame() instead of reusing these arguments.
Hyperbola3D tilted(double a, double b) { return *Hyperbola3D::make({-1, 2, 0.5}, {0.3, -0.2, 1}, {1, 2, 0}, a, b); }

TEST(Hyperbola, PointsLieOnTheBranch) {
    // X²/a² - Y²/b² = 1 with X >= a in the frame; |d1 - d2| = 2a for the foci
    // at ±sqrt(a² + b²) along x.
    for (const auto& [a, b] : {std::pair{1.0, 1.0}, {3.0, 0.5}, {0.2, 5.0}}) {
        const Hyperbola3D c = tilted(a, b);
        const Frame3D& fr = c.frame();
        const double e = std::sqrt(a * a + b * b);
        const Point3D f1 = fr.origin + e * fr.x_direction;
        const Point3D f2 = fr.origin - e * fr.x_direction;
        for (double t : {-3.0, -0.5, 0.0, 0.25, 2.0}) {
            const Point3D p = c.eval_point(t);
            const double x = dot(p - fr.origin, fr.x_direction);
            const double y = dot(p - fr.origin, fr.y_direction);
            // Both squared terms grow like cosh² t and nearly cancel to 1, so the rounding
            // allowance grows at the same rate.
            EXPECT_NEAR(x * x / (a * a) - y * y / (b * b), 1.0, 1e-12 * std::cosh(t) * std::cosh(t));
            EXPECT_GE(x, a * (1 - 1e-15));
            EXPECT_NEAR(distance(p, f2) - distance(p, f1), 2 * a, 1e-12 * (1 + e) * std::cosh(t));
            EXPECT_NEAR(c.parameter_of(p), t, 1e-12 * (1 + std::fabs(t)));
            EXPECT_TRUE(derivatives_match_differences(c, t));
        }
        // Derivatives alternate between the sinh and the cosh form.
        EXPECT_TRUE(near(c.eval_derivative(0.4, 3), c.eval_derivative(0.4, 1), 1e-15));
        // The fourth derivative brings back the position relative to the centre, since cosh and
        // sinh return after two derivatives.
        EXPECT_TRUE(near(c.eval_derivative(0.4, 4), c.eval_point(0.4) - fr.origin, 1e-14));
    }
}

TEST(Hyperbola, ExtremaAreTheStationaryPoints) {
    Random rnd(9);
    for (const auto& [a, b] : {std::pair{1.0, 1.0}, {3.0, 0.5}, {0.2, 5.0}}) {
        const Hyperbola3D c = tilted(a, b);
        for (int i = 0; i < 40; ++i) {
            const Point3D p = c.center() + rnd.vector(6.0);
            EXPECT_TRUE(extrema_are_sound(c, p, -8.0, 8.0)) << a << ", " << b << ": " << p;
        }
        EXPECT_TRUE(c.contains(c.eval_point(-1.5), Tolerance{}));
        EXPECT_TRUE(c.extrema({0, kInf, 0}, Tolerance{}).empty());
    }
}

TEST(Hyperbola, RefusedConstruction) {
    using E = HyperbolaConstructionError;
    EXPECT_EQ(Hyperbola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0, 1.0).error(), E::NonPositiveRadius);
    EXPECT_EQ(Hyperbola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, -1.0).error(), E::NonPositiveRadius);
    // NaN is reported as non-finite, not as a radius that fails to be positive.
    EXPECT_EQ(Hyperbola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kNaN, 1.0).error(), E::NonFinite);
    // From a centre and two points: the vertex fixes a, the second point's
    // distance from the transverse axis b.
    const auto h = Hyperbola3D::from_center_and_points({0, 0, 0}, {2, 0, 0}, {5, -1.5, 0});
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->major_radius(), 2.0);
    EXPECT_EQ(h->minor_radius(), 1.5);
    // A second point on the axis would make b zero.
    EXPECT_EQ(Hyperbola3D::from_center_and_points({0, 0, 0}, {2, 0, 0}, {5, 0, 0}).error(), E::CollinearPoints);
    // A vertex at the centre fixes no axis at all, which has its own error.
    EXPECT_EQ(Hyperbola3D::from_center_and_points({0, 0, 0}, {0, 0, 0}, {5, 1, 0}).error(), E::ConfusedPoints);
}

}  // namespace
}  // namespace tavrilon
