/*
 * Checks lines against ellipses, circles, parabolas and hyperbolas placed in space, through fixed
 * cases with worked answers and one random sweep. Each fixed case builds a conic and a line, calls
 * intersect with kTol, and compares either the kind of the result or the line parameter t and
 * conic parameter u of its hits. A lone meeting is expected as Tangent even where the line pierces
 * the conic's plane or cuts the curve, while two meetings come as Points ordered by t. The sweep
 * instead derives the expected count from sign changes of the ellipse equation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/line_conic.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(LineEllipse, AlongMajorAxisThroughCentre) {
    const Ellipse3D e = ellipse(P(1, 1, 1), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    const Line3D l = line(P(-10, 1, 1), V(1, 0, 0));
    const auto& two = as<intersection::Points<LineConicHit>>(intersect(l, e, kTol));
    // The ellipse spans x = -2 to 4, so a line starting at x = -10 meets it at t = 8 and t = 14.
    EXPECT_NEAR(two.first.t, 8.0, 1e-12);
    EXPECT_NEAR(two.first.u, kPi, 1e-12);
    EXPECT_NEAR(two.second.t, 14.0, 1e-12);
    // Compared exactly, because a hit at the seam must come back as 0 and not as a value just
    // under 2π.
    EXPECT_EQ(two.second.u, 0.0);
}

TEST(LineEllipse, ParallelAbovePlaneIsEmpty) {
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    EXPECT_EQ(kind_of(intersect(line(P(-10, 0, 2 * kConf), V(1, 0, 0)), e, kTol)), "empty");
}

TEST(LineEllipse, SeamSnapUsesMinorRadius) {
    // A crossing just below angle 2π: within confusion of arc on the minor radius.
    const double b = 1.0;
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 2.0, b);
    // At angle 0 the ellipse moves along its minor axis, so this offset is 0.5 * kConf of arc;
    // scaled by the major radius it would count as a full kConf.
    const double u = kTwoPi - 0.5 * kConf / b;
    const Point3D p = e.eval_point(u);
    const auto& t = as<intersection::Tangent<LineConicHit>>(intersect(line(p + V(0, 0, 1), V(0, 0, -1)), e, kTol));
    EXPECT_EQ(t.hit.u, 0.0);
}

TEST(LineCircle, CrossingThePlane) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    const auto& t = as<intersection::Tangent<LinePoint<Point3D>>>(intersect(line(P(0, 2, -3), V(0, 0, 1)), c, kTol));
    EXPECT_NEAR(t.hit.t, 3.0, 1e-12);
    EXPECT_TRUE(near(t.hit.point, P(0, 2, 0), 1e-12));
    // This line passes through the disc at distance 1 from the centre, and the disc's inside is
    // not part of the circle.
    EXPECT_EQ(kind_of(intersect(line(P(0, 1, -3), V(0, 0, 1)), c, kTol)), "empty");
}

TEST(LineCircle, InPlaneChordAndTangent) {
    const Circle3D c = circle(P(1, 0, 0), V(1, 1, 0), 1.0);
    // The z direction is perpendicular to the normal (1, 1, 0), so the line lies in the circle's
    // plane and runs through its centre.
    const Line3D l = line(P(1, 0, -5), V(0, 0, 1));
    const auto& two = as<intersection::Points<LinePoint<Point3D>>>(intersect(l, c, kTol));
    EXPECT_NEAR(two.first.t, 4.0, 1e-12);
    EXPECT_NEAR(two.second.t, 6.0, 1e-12);
    EXPECT_TRUE(c.contains(two.first.point, kTol));
    const Vector3D side = normalized(V(1, -1, 0)).value();
    const auto& one = as<intersection::Tangent<LinePoint<Point3D>>>(
        intersect(line(P(1, 0, 0) + side, V(0, 0, 1)), c, kTol));
    EXPECT_TRUE(near(one.hit.point, P(1, 0, 0) + side, 1e-9));
}

TEST(LineParabola, ParallelToAxisMeetsOnce) {
    const Parabola3D p = parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.5);
    const auto& t = as<intersection::Tangent<LineConicHit>>(intersect(line(P(-5, 1, 0), V(1, 0, 0)), p, kTol));
    // With focal length 0.5 the curve is x = u² / 2, y = u, so the line y = 1 meets it at x = 0.5.
    EXPECT_NEAR(t.hit.u, 1.0, 1e-12);
    EXPECT_TRUE(near(t.hit.point, P(0.5, 1, 0), 1e-12));
    // Across the axis: two points.
    const auto& two = as<intersection::Points<LineConicHit>>(intersect(line(P(2, -5, 0), V(0, 1, 0)), p, kTol));
    EXPECT_NEAR(two.first.u, -2.0, 1e-12);
    EXPECT_NEAR(two.second.u, 2.0, 1e-12);
}

TEST(LineHyperbola, OnlyTheOwnBranch) {
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    // Vertical line on the other side: only the other branch.
    EXPECT_EQ(kind_of(intersect(line(P(-2, 0, 0), V(0, 1, 0)), h, kTol)), "empty");
    // Along the transverse axis: meets both branches, only one is reported.
    const auto& t = as<intersection::Tangent<LineConicHit>>(intersect(line(P(-5, 0, 0), V(1, 0, 0)), h, kTol));
    // The other branch is met first, at x = -1 and t = 4; the own branch follows at x = 1.
    EXPECT_NEAR(t.hit.t, 6.0, 1e-12);
    EXPECT_NEAR(t.hit.u, 0.0, 1e-12);
    // Parallel to an asymptote: at most once.
    const auto r = intersect(line(P(0, -0.5, 0), normalized(V(1, 1, 0)).value()), h, kTol);
    // On y = x - 0.5 the square terms of x² - y² = 1 cancel, leaving the single root x = 1.25, y =
    // 0.75.
    EXPECT_EQ(kind_of(r), "tangent");
    EXPECT_TRUE(h.contains(as<intersection::Tangent<LineConicHit>>(r).hit.point, kTol));
}

TEST(LineConicOracle, RandomInPlaneLinesGivePointsOnTheConic) {
    Random rng(103);
    for (int i = 0; i < 300; ++i) {
        const Vector3D n = rng.direction();
        const Frame3D f = Frame3D::from_z(rng.point(2.0), n).value();
        const Ellipse3D e = Ellipse3D::from_frame(f, rng.uniform(1.0, 3.0), rng.uniform(0.3, 1.0)).value();
        const double ang = rng.uniform(0, kTwoPi);
        const Vector3D dir = std::cos(ang) * f.x_direction + std::sin(ang) * f.y_direction;
        const Point3D o = f.origin + rng.uniform(-3, 3) * f.x_direction + rng.uniform(-3, 3) * f.y_direction;
        const Line3D l = line(o, dir);
        const auto r = intersect(l, e, kTol);
        int expected = 0;
        // Count sign changes of the implicit function along the line.
        double prev = 0.0;
        // The origin is at most 3√2, about 4.24, from the centre and the ellipse reaches at most
        // 3, so scanning 10 either way covers every crossing.
        for (int k = 0; k <= 4000; ++k) {
            const double t = -10.0 + 20.0 * k / 4000;
            const Vector3D w = l.eval_point(t) - f.origin;
            const double x = dot(w, f.x_direction) / e.major_radius();
            const double y = dot(w, f.y_direction) / e.minor_radius();
            const double g = x * x + y * y - 1.0;
            // The first sample has no predecessor, so prev is compared only from k = 1 on.
            if (k > 0 && (prev < 0.0) != (g < 0.0)) ++expected;
            prev = g;
        }
        if (const auto* two = std::get_if<intersection::Points<LineConicHit>>(&r)) {
            EXPECT_EQ(expected, 2);
            EXPECT_LT(two->first.t, two->second.t);
            for (const LineConicHit& h : {two->first, two->second}) {
                EXPECT_TRUE(e.contains(h.point, kTol));
                EXPECT_TRUE(near(e.eval_point(h.u), h.point, 1e-9));
            }
        } else {
            // A tangent may land here too: a line that only touches the ellipse never makes g
            // negative.
            EXPECT_EQ(expected, 0) << kind_of(r);
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
