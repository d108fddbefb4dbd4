// Meeting points of two surfaces, the store of traced curves and the joining
// of the two walks of a trace.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/surface_meet.hpp"
#include "intersect/trace_curve.hpp"
#include "intersect/traced_curves.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

const Surface kPlaneZ0{plane(P(0, 0, 0), V(0, 0, 1))};

double gap(const Surface& a, const Surface& b, const ParamQuad& q) {
    return distance(a.eval_point(q[0], q[1]), b.eval_point(q[2], q[3]));
}

TEST(Meet, SeedAlreadyMeetingComesBackClamped) {
    // A B-spline square and the plane through it: the point is the same, the
    // square's parameters are clamped into [0, 1].
    const Surface square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const auto m = meet(square, kPlaneZ0, {1.5, 0.25, 1.0, 0.25}, std::nullopt, kConf);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(*m, (ParamQuad{1.0, 0.25, 1.0, 0.25}));
}

TEST(Meet, CoincidentTangentPlanesAreSingular) {
    // The cylinder touches the plane along the x axis; at the seed both tangent
    // planes are z = 0 but the points differ along x.
    const Surface touching{cylinder(P(0, 0, 1), V(1, 0, 0), 1.0)};
    const Cylinder& cyl = *touching.get_if<Cylinder>();
    // Find the parameters of the cylinder's lowest generator.
    const SurfaceProjection low = cyl.project_point(P(0.7, 0, 0), kTol);
    ASSERT_EQ(low.distance, 0.0);
    EXPECT_FALSE(meet(kPlaneZ0, touching, {0.5, 0.0, low.u, low.v}, std::nullopt, kConf).has_value());
}

TEST(Meet, ParallelPlanesDoNotMeet) {
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_FALSE(meet(kPlaneZ0, up, {0.0, 0.0, 0.0, 0.0}, std::nullopt, kConf).has_value());
}

TEST(Meet, PeriodicParameterMayLeaveItsDomain) {
    const Surface cyl{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface slanted{plane(P(0, 0, 0.3), V(0.2, 0.1, 1.0))};
    const auto m = meet(cyl, slanted, {7.0, 0.5, 0.6, 0.1}, std::nullopt, kConf);
    ASSERT_TRUE(m.has_value());
    EXPECT_GT((*m)[0], kTwoPi);
    EXPECT_LE(gap(cyl, slanted, *m), kConf);
}

TEST(Meet, WithAPlaneTheResultLiesInIt) {
    const Surface sph{sphere(P(0, 0, 0), 1.0)};
    const StepPlane step{P(0.3, 5.0, -2.0), V(1, 0, 0)};  // x = 0.3, far from both surfaces' point
    const auto m = meet(kPlaneZ0, sph, {0.9, 0.1, 0.2, 0.1}, step, kConf);
    ASSERT_TRUE(m.has_value());
    const Point3D p = kPlaneZ0.eval_point((*m)[0], (*m)[1]);
    EXPECT_LE(std::abs(p.x - 0.3), kConf);
    EXPECT_LE(gap(kPlaneZ0, sph, *m), kConf);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, kConf);
}

// ---- the store -----------------------------------------------------------------

std::vector<Point3D> along_x(std::size_t n, double step = 1.0) {
    std::vector<Point3D> p;
    for (std::size_t k = 0; k < n; ++k) p.push_back(P(k * step, 0.1 * std::sin(double(k)), 0.0));
    return p;
}

TEST(TracedCurves, EmptyStoreCrossesNothing) {
    const TracedCurves store;
    EXPECT_FALSE(store.crosses({P(0, 0, 0), P(1, 1, 1)}, kTol));
}

TEST(TracedCurves, ThreePointsAreNotStoredFourAre) {
    TracedCurves store;
    store.store(along_x(3), kConf);
    EXPECT_TRUE(store.curves().empty());
    store.store(along_x(4), kConf);
    ASSERT_EQ(store.curves().size(), 1u);
    ASSERT_EQ(store.polylines().size(), 1u);
    EXPECT_EQ(store.polylines()[0].chunk_bounds.size(), 1u);
}

TEST(TracedCurves, ChunksOfSixteenSegments) {
    TracedCurves store;
    store.store(along_x(17), kConf);
    store.store(along_x(18), kConf);
    store.store(along_x(34), kConf);
    ASSERT_EQ(store.polylines().size(), 3u);
    EXPECT_EQ(store.polylines()[0].chunk_bounds.size(), 1u);
    EXPECT_EQ(store.polylines()[1].chunk_bounds.size(), 2u);
    // The second chunk of 18 points holds points 16 and 17.
    EXPECT_EQ(store.polylines()[1].chunk_bounds[1].min.x, 16.0);
    EXPECT_EQ(store.polylines()[1].chunk_bounds[1].max.x, 17.0);
    EXPECT_EQ(store.polylines()[2].chunk_bounds.size(), 3u);
    EXPECT_EQ(store.polylines()[0].bounds.max.x, 16.0);
}

TEST(TracedCurves, QueriesGrowTheBoxByEightThousandConfusions) {
    TracedCurves store;
    // A segment along x at y = 0, z = 0 from 0 to 3.
    store.store({{P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0)}}, kConf);
    const double g = 8000.0 * kConf;
    // Touching the grown box along y (the segment lies exactly on its face).
    EXPECT_TRUE(store.crosses({P(1.5, g, 0), P(1.5, g, 0)}, kTol));
    EXPECT_FALSE(store.crosses({P(1.5, 2.0 * g, 0), P(1.5, 2.0 * g, 0)}, kTol));
    // Max-norm: within g on every axis but farther than g in Euclidean terms.
    EXPECT_TRUE(store.crosses({P(3.0 + 0.9 * g, 0.9 * g, 0.9 * g), P(3.0 + 0.9 * g, 0.9 * g, 0.9 * g)}, kTol));
    // Bounds only touching the grown box still reach the segment test.
    EXPECT_TRUE(store.crosses({P(3.0 + g, 0, 0), P(4, 0, 0)}, kTol));
}

TEST(TracedCurves, NearCoincidentPointsAreDroppedBeforeFitting) {
    TracedCurves store;
    // A closed square loop with a repeated point inside and a last-but-one
    // point a hair from the closing start.
    const std::vector<Point3D> loop{P(0, 0, 0), P(1, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0),
                                    P(0, 1e-9, 0), P(0, 0, 0)};
    store.store(loop, kConf);
    ASSERT_EQ(store.curves().size(), 1u);
    const auto& points = store.polylines()[0].points;
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(points.front(), points.back());
    const BSplineCurve3D& c = store.curves()[0];
    EXPECT_EQ(c.eval_point(c.bounds().start), c.eval_point(c.bounds().end));
}

TEST(TracedCurves, FitStaysOnTheCurveWhereTheStepDoubles) {
    // Points along a circle of radius 10 as a trace lays them down: a first
    // step of √(8000·confusion), then doubling steps up to the turning rule's
    // √(8000·confusion / curvature).
    const double r = 10.0;
    std::vector<Point3D> points;
    double arc = 0.0;
    double step = std::sqrt(8000.0 * kConf);
    while (arc < 3.0) {
        points.push_back(P(r * std::cos(arc / r), r * std::sin(arc / r), 0.0));
        arc += step;
        step = std::min(2.0 * step, std::sqrt(8000.0 * kConf * r));
    }
    TracedCurves store;
    store.store(points, kConf);
    ASSERT_EQ(store.curves().size(), 1u);
    const BSplineCurve3D& c = store.curves()[0];
    for (int k = 0; k <= 40; ++k) {
        const Point3D p = c.eval_point(k / 40.0);
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 10.0 * kConf) << k;
    }
}

// ---- joining the walks ----------------------------------------------------------

TEST(JoinedPolyline, TheThreeWaysOfJoining) {
    const Point3D s = P(0, 0, 0);
    const std::vector<Point3D> forward{P(1, 0, 0), P(2, 0, 0)};
    const std::vector<Point3D> backward{P(-1, 0, 0), P(-2, 0, 0)};
    EXPECT_EQ(joined_polyline(s, forward, false, backward, false),
              (std::vector<Point3D>{P(-2, 0, 0), P(-1, 0, 0), s, P(1, 0, 0), P(2, 0, 0)}));
    const std::vector<Point3D> loop_forward{P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), s};
    EXPECT_EQ(joined_polyline(s, loop_forward, true, {}, false),
              (std::vector<Point3D>{s, P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), s}));
    // The backward walk closing the loop is the whole curve: the forward
    // stretch is not repeated, and the loop runs forward.
    const std::vector<Point3D> loop_backward{P(0, 1, 0), P(1, 1, 0), P(1, 0, 0), s};
    EXPECT_EQ(joined_polyline(s, forward, false, loop_backward, true),
              (std::vector<Point3D>{s, P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), s}));
}

}  // namespace
}  // namespace tavrilon::itest
