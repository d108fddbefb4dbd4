#include <gtest/gtest.h>

#include <cmath>

#include "curve_extrema_oracle.hpp"
#include "curves/analytic/parabola.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

Parabola3D tilted(double focal) { return *Parabola3D::make({1, -2, 0.5}, {0.2, 0.3, 1}, {1, 1, 0}, focal); }

TEST(Parabola, PointsLieOnTheFocusDirectrixLocus) {
    // Every point is as far from the focus (apex + f·x) as from the directrix
    // (the line through apex - f·x along y, in the plane).
    for (double f : {1e-3, 0.25, 1.0, 40.0}) {
        const Parabola3D c = tilted(f);
        const Frame3D& fr = c.frame();
        const Point3D focus = fr.origin + f * fr.x_direction;
        for (double t : {-30.0, -1.0, 0.0, 0.3, 7.0}) {
            const Point3D p = c.eval_point(t);
            const double to_directrix = dot(p - fr.origin, fr.x_direction) + f;
            EXPECT_NEAR(distance(p, focus), to_directrix, 1e-12 * (1 + to_directrix)) << f << ", " << t;
            EXPECT_NEAR(dot(p - fr.origin, fr.z_direction), 0.0, 1e-12 * (1 + std::fabs(t)));
            EXPECT_NEAR(c.parameter_of(p), t, 1e-12 * (1 + std::fabs(t)));
            EXPECT_TRUE(derivatives_match_differences(c, t)) << f;
        }
        EXPECT_EQ(c.eval_derivative(0.7, 3), (Vector3D{}));
    }
}

TEST(Parabola, ExtremaAreTheStationaryPoints) {
    Random rnd(4);
    for (double f : {0.05, 1.0, 6.0}) {
        const Parabola3D c = tilted(f);
        for (int i = 0; i < 40; ++i) {
            const Point3D p = c.frame().origin + rnd.vector(5.0);
            EXPECT_TRUE(extrema_are_sound(c, p, -40.0, 40.0)) << f << ": " << p;
        }
        // Inside, on the axis beyond the centre of curvature (2f from the
        // apex), three stationary points: the apex (a maximum) and two minima.
        const Point3D inside = c.frame().origin + 3 * f * c.frame().x_direction;
        const auto list = c.extrema(inside, Tolerance{});
        ASSERT_EQ(list.size(), 3u) << f;
        EXPECT_NEAR(list[2].parameter, 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(list[0].parameter), std::fabs(list[1].parameter), 1e-9 * (1 + f));
        EXPECT_TRUE(c.contains(c.eval_point(2.5), Tolerance{}));
        EXPECT_TRUE(c.extrema({kNaN, 0, 0}, Tolerance{}).empty());
    }
}

TEST(Parabola, RefusedConstruction) {
    using E = ParabolaConstructionError;
    EXPECT_EQ(Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0).error(), E::NonPositiveFocal);
    EXPECT_EQ(Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, -1.0).error(), E::NonPositiveFocal);
    EXPECT_EQ(Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kInf).error(), E::NonFinite);
    EXPECT_EQ(Parabola3D::make({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, kNaN).error(), E::NonFinite);
}

}  // namespace
}  // namespace tavrilon
