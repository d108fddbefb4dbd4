// The cubic splines fitted to traced chains: through the points with the
// end derivatives or periodic, spans split until the fit stays on the curve,
// loops closed, corners joined by a triple knot, nothing where the surfaces
// touch along a wide band.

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
    // Two straight runs meeting at a right angle at (1, 0, 0).
    const MarchLimits limits = march_limits(kPlaneZ0, kUnitSphere, kTol);
    Chain chain;
    for (int k = 0; k <= 4; ++k) chain.points.push_back({P(0.25 * k, 0, 0), {}, V(1, 0, 0), true, k == 4});
    chain.points.push_back({P(1, 0, 0), {}, V(0, 1, 0), true, true});
    for (int k = 1; k <= 4; ++k) chain.points.push_back({P(1, 0.5 * k, 0), {}, V(0, 1, 0)});
    const std::optional<BSplineCurve3D> c = fit_chain(chain, kPlaneZ0, kPlaneZ0, limits);
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->multiplicities().size(), 3u);
    EXPECT_EQ(c->multiplicities()[1], 3u);
    // The corner at the parameter sharing out the length, 1 of 3.
    EXPECT_NEAR(c->knots()[1], 1.0 / 3.0, 1e-15);
    EXPECT_LE(distance(c->eval_point(c->knots()[1]), P(1, 0, 0)), 1e-15);
    EXPECT_EQ(c->pole_count(), 7u);
}

TEST(FitChain, NothingWhereTheSurfacesStayWithinTheConfusionAcrossAWideBand) {
    // The same equator, but the surfaces said to cross at 1e-7 radians: they
    // stay within the confusion of each other a unit to either side.
    const MarchLimits limits = march_limits(kPlaneZ0, kUnitSphere, kTol);
    Chain flat = equator(0.0, 0.2, 31, false);
    for (TracedPoint& p : flat.points) p.crossing = 1e-7;
    EXPECT_FALSE(fit_chain(flat, kPlaneZ0, kUnitSphere, limits).has_value());
    EXPECT_FALSE(fit_chain(Chain{{flat.points.front()}, false}, kPlaneZ0, kUnitSphere, limits).has_value());
}

}  // namespace
}  // namespace tavrilon::itest
