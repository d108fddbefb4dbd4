// The cubic splines fitted to traced chains: through the points with the
// end derivatives or periodic, spans split until the fit stays on the curve,
// loops closed, corners joined by a triple knot, nothing where the surfaces
// touch.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/traced_fit.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

TEST(SplineThrough, ClampedPassesThePointsWithTheEndDerivatives) {
    const std::vector<Point3D> points{P(0, 0, 0), P(1, 2, 0), P(2, 1, 1), P(4, 0, 1), P(5, 3, 2)};
    const std::vector<double> u{0.0, 0.1, 0.45, 0.6, 1.0};
    const Vector3D d0 = V(3, 1, 0);
    const Vector3D d1 = V(0, -2, 5);
    const std::optional<BSplineCurve3D> c = spline_through(points, u, d0, d1, false);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->pole_count(), points.size() + 2);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LE(distance(c->eval_point(u[i]), points[i]), 1e-14) << i;
    EXPECT_LE(magnitude(c->eval_derivative(0.0, 1) - d0), 1e-13);
    EXPECT_LE(magnitude(c->eval_derivative(1.0, 1) - d1), 1e-13);
    // Two points: the cubic Hermite arc.
    const std::optional<BSplineCurve3D> h = spline_through(std::span(points).first(2), std::vector<double>{0.0, 1.0},
                                                           d0, d1, false);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->pole_count(), 4u);
    EXPECT_LE(magnitude(h->eval_derivative(1.0, 1) - d1), 1e-13);
}

TEST(SplineThrough, PeriodicClosesSmoothlyAndStaysNearACircle) {
    // 24 points on the unit circle at uneven steps, parameters by arc length:
    // the closed cubic passes them, is twice differentiable across its seam
    // and strays little from the circle.
    std::vector<double> angles{0.0};
    for (int k = 1; k < 24; ++k) angles.push_back(angles.back() + (k % 3 == 0 ? 0.7 : 1.15));
    const double total = angles.back() + 1.15;
    std::vector<Point3D> points;
    std::vector<double> u;
    for (const double a : angles) {
        u.push_back(a / total);
        points.push_back(P(std::cos(kTwoPi * a / total), std::sin(kTwoPi * a / total), 0.0));
    }
    const std::optional<BSplineCurve3D> c = spline_through(points, u, V(0, 0, 0), V(0, 0, 0), true);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->is_periodic());
    EXPECT_EQ(c->pole_count(), 24u);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_LE(distance(c->eval_point(u[i]), points[i]), 1e-14) << i;
    const CurveJet before = c->derivatives(1.0 - 1e-12, 2);
    const CurveJet after = c->derivatives(1e-12, 2);
    EXPECT_LE(magnitude(before.first - after.first), 1e-9);
    EXPECT_LE(magnitude(before.second - after.second), 1e-6);
    for (int k = 0; k <= 1000; ++k) {
        const Point3D p = c->eval_point(k / 1000.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 2e-4);
    }
}

// ---- fitting chains --------------------------------------------------------------

// Points of the equator of the unit sphere from angle `from` by `step`, with
// their parameters on the plane z = 0 and on the sphere; every second one a
// check point.
Chain equator(double from, double step, int count, bool closed) {
    Chain chain;
    chain.closed = closed;
    for (int k = 0; k < count; ++k) {
        const double t = from + step * k;
        const Point3D p = P(std::cos(t), std::sin(t), 0.0);
        chain.points.push_back({p, {p.x, p.y, t, 0.0}, V(-std::sin(t), std::cos(t), 0.0), k % 2 == 0});
    }
    return chain;
}

TEST(FitChain, SpansAreSplitUntilTheFitStaysOnTheCurve) {
    // Nodes 0.4 radians apart: a cubic through them strays about
    // 1e-4 from the circle; the check points and fresh points met between
    // nodes bring it within the fit tolerance.
    const MarchLimits limits = march_limits(kPlaneZ0, kUnitSphere, kTol);
    const std::optional<BSplineCurve3D> c = fit_chain(equator(0.0, 0.2, 31, false), kPlaneZ0, kUnitSphere, limits);
    ASSERT_TRUE(c.has_value());
    EXPECT_FALSE(c->is_periodic());
    for (int k = 0; k <= 4000; ++k) {
        const Point3D p = c->eval_point(k / 4000.0);
        EXPECT_LE(std::abs(std::hypot(p.x, p.y) - 1.0), limits.confusion) << k;
        EXPECT_LE(std::abs(p.z), limits.confusion) << k;
    }
    EXPECT_NEAR(c->eval_point(1.0).x, std::cos(6.0), 1e-15);
}

TEST(FitChain, ALoopIsClosedAndPeriodic) {
    const MarchLimits limits = march_limits(kPlaneZ0, kUnitSphere, kTol);
    Chain loop = equator(0.0, kTwoPi / 200.0, 201, true);
    const std::optional<BSplineCurve3D> c = fit_chain(loop, kPlaneZ0, kUnitSphere, limits);
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->is_periodic());
    EXPECT_LE(distance(c->eval_point(0.0), P(1, 0, 0)), 1e-15);
    expect_on_both(*c, kPlaneZ0, kUnitSphere);
}

TEST(FitChain, CornersSplitTheSplineIntoPiecesJoinedByATripleKnot) {
    // Two straight runs meeting at a right angle at (1, 0, 0), where the
    // plane z = 0 meets a wall folded along the line x = 1, y = 0 (degree 1
    // in u, its crease at u = 0.5; v from z = -1 to 1).
    const Surface wall{
        BSplineSurface::make(1, 1, {{P(0, 0, -1), P(0, 0, 1)}, {P(1, 0, -1), P(1, 0, 1)}, {P(1, 2, -1), P(1, 2, 1)}},
                             std::nullopt, {0.0, 0.5, 1.0}, {2, 1, 2}, {0.0, 1.0}, {2, 2}, false, false)
            .value()};
    const MarchLimits limits = march_limits(kPlaneZ0, wall, kTol);
    Chain chain;
    for (int k = 0; k <= 4; ++k) {
        const double x = 0.25 * k;
        chain.points.push_back({P(x, 0, 0), {x, 0.0, 0.5 * x, 0.5}, V(1, 0, 0), true, k == 4});
    }
    chain.points.push_back({P(1, 0, 0), {1.0, 0.0, 0.5, 0.5}, V(0, 1, 0), true, true});
    for (int k = 1; k <= 4; ++k) {
        const double y = 0.5 * k;
        chain.points.push_back({P(1, y, 0), {1.0, y, 0.5 + 0.25 * y, 0.5}, V(0, 1, 0)});
    }
    const std::optional<BSplineCurve3D> c = fit_chain(chain, kPlaneZ0, wall, limits);
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->multiplicities().size(), 3u);
    EXPECT_EQ(c->multiplicities()[1], 3u);
    // The corner at the parameter sharing out the length, 1 of 3.
    EXPECT_NEAR(c->knots()[1], 1.0 / 3.0, 1e-15);
    EXPECT_LE(distance(c->eval_point(c->knots()[1]), P(1, 0, 0)), 1e-15);
    EXPECT_EQ(c->pole_count(), 7u);
}

// A chain of meeting points along a line where two surfaces meet within the
// confusion, with their parameters on both.
Chain along(const Surface& a, const Surface& b, Point3D from, Vector3D step, int count) {
    Chain chain;
    for (int k = 0; k < count; ++k) {
        const Point3D p = from + step * static_cast<double>(k);
        const SurfaceProjection pa = a.project_point(p, kTol);
        const SurfaceProjection pb = b.project_point(p, kTol);
        chain.points.push_back({p, {pa.u, pa.v, pb.u, pb.v}, step * (1.0 / magnitude(step)), k % 2 == 0});
    }
    return chain;
}

TEST(FitChain, NothingWhereTheSurfacesTouch) {
    // A plane touching a cylinder along x = 1, y = 0, and meeting points a
    // little beside that line, where the surfaces stay within the confusion
    // of each other but never cross.
    const Surface cyl{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface tangent{plane(P(1, 0, 0), V(1, 0, 0))};
    const MarchLimits limits = march_limits(cyl, tangent, kTol);
    for (const double y : {0.0, 4e-5, 1e-4}) {
        const Chain beside = along(cyl, tangent, P(std::sqrt(1.0 - y * y), y, -1.0), V(0, 0, 0.1), 21);
        EXPECT_FALSE(fit_chain(beside, cyl, tangent, limits).has_value()) << y;
    }
    // A sphere resting on the plane z = 0: a small ring about the contact.
    const Surface resting{sphere(P(0, 0, 1), 1.0)};
    const MarchLimits at_contact = march_limits(kPlaneZ0, resting, kTol);
    Chain ring;
    ring.closed = true;
    for (int k = 0; k < 24; ++k) {
        const double t = kTwoPi * k / 24.0;
        const Point3D p = P(1e-4 * std::cos(t), 1e-4 * std::sin(t), 0.0);
        const SurfaceProjection ps = resting.project_point(p, kTol);
        ring.points.push_back({p, {p.x, p.y, ps.u, ps.v}, V(-std::sin(t), std::cos(t), 0.0)});
    }
    EXPECT_FALSE(fit_chain(ring, kPlaneZ0, resting, at_contact).has_value());
    // The equator of the unit sphere, crossed by z = 0 at a right angle:
    // fitted; a single point: nothing.
    const MarchLimits limits_eq = march_limits(kPlaneZ0, kUnitSphere, kTol);
    Chain eq = equator(0.0, 0.2, 31, false);
    EXPECT_TRUE(fit_chain(eq, kPlaneZ0, kUnitSphere, limits_eq).has_value());
    EXPECT_FALSE(fit_chain(Chain{{eq.points.front()}, false}, kPlaneZ0, kUnitSphere, limits_eq).has_value());
}

}  // namespace
}  // namespace tavrilon::itest
