// Tracing of intersection curves and the marching intersection of two
// surfaces: closed loops, edge-to-edge arcs, misses, and the oracles every
// traced curve passes (on both surfaces, never doubling back).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching.hpp"
#include "intersect/trace_curve.hpp"
#include "intersect/traced_curves.hpp"
#include "marching_support.hpp"

namespace tavrilon::itest {
namespace {

const Surface kPlaneZ0{plane(P(0, 0, 0), V(0, 0, 1))};
const Surface kUnitSphere{sphere(P(0, 0, 0), 1.0)};
// Radii 1 and 2, the axes crossing at right angles at the origin.
const Surface kThin{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
const Surface kThick{cylinder(P(0, 0, 0), V(0, 0, 1), 2.0)};

ParamQuad seed_on(const Surface& a, const Surface& b, Point3D near) {
    const SurfaceProjection pa = a.project_point(near, kTol);
    const SurfaceProjection pb = b.project_point(a.eval_point(pa.u, pa.v), kTol);
    return meet(a, b, {pa.u, pa.v, pb.u, pb.v}, std::nullopt, kConf).value();
}

TEST(FollowIntersection, ClosedLoopWalksOneDirectionAlongTheNormalsCross) {
    TracedCurves store;
    const ParamQuad seed = seed_on(kThin, kThick, P(1.9, 0.0, 1.0));
    follow_intersection(store, kThin, kThick, seed, kTol);
    ASSERT_EQ(store.polylines().size(), 1u);
    const std::vector<Point3D>& points = store.polylines()[0].points;
    const Point3D start = kThin.eval_point(seed[0], seed[1]);
    EXPECT_EQ(points.front(), start);
    EXPECT_EQ(points.back(), start);
    // The first step runs along N_A × N_B at the seed.
    const SurfaceD1 da = kThin.eval_d1(seed[0], seed[1]);
    const SurfaceD1 db = kThick.eval_d1(seed[2], seed[3]);
    const Vector3D t = cross(cross(da.su, da.sv), cross(db.su, db.sv));
    EXPECT_GT(dot(points[1] - points[0], t), 0.0);
    // Every point on the loop x² + y² = 4, y² + z² = 1 with x > 0.
    for (const Point3D& p : points) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-6);
        EXPECT_NEAR(std::hypot(p.y, p.z), 1.0, 1e-6);
        EXPECT_GT(p.x, 0.0);
    }
    expect_on_both(store.curves()[0], kThin, kThick);
    EXPECT_TRUE(closed(store.curves()[0]));

    // A second seed on the same loop adds nothing.
    follow_intersection(store, kThin, kThick, seed_on(kThin, kThick, P(1.8, 0.8, 0.0)), kTol);
    EXPECT_EQ(store.polylines().size(), 1u);
}

TEST(FollowIntersection, TangentSeedAddsNothing) {
    TracedCurves store;
    const Surface touching{cylinder(P(0, 0, 1), V(1, 0, 0), 1.0)};
    const SurfaceProjection low = touching.project_point(P(0.5, 0, 0), kTol);
    follow_intersection(store, kPlaneZ0, touching, {0.5, 0.0, low.u, low.v}, kTol);
    EXPECT_TRUE(store.curves().empty());
}

TEST(FollowIntersection, TwoPlanesWalkTwoThousandStepsEachWay) {
    TracedCurves store;
    const Surface tilted{plane(P(0, 0, 0), V(0, 1, 1))};
    follow_intersection(store, kPlaneZ0, tilted, {0.0, 0.0, 0.0, 0.0}, kTol);
    ASSERT_EQ(store.polylines().size(), 1u);
    const std::vector<Point3D>& points = store.polylines()[0].points;
    EXPECT_EQ(points.size(), 4001u);
    // The step doubles from its first length up to 0.1.
    const double first = std::sqrt(8000.0 * kConf);
    EXPECT_NEAR(distance(points[2000], points[2001]), first, 1e-9);
    EXPECT_NEAR(distance(points[2001], points[2002]), 2.0 * first, 1e-9);
    EXPECT_NEAR(distance(points[2010], points[2011]), 0.1, 1e-9);
    EXPECT_EQ(store.curves()[0].poles().size(), 4001u);
}

TEST(FollowIntersection, ArcOverAnEdgeEndsOnTheEdge) {
    // The plane y = 0.3 cuts the square z = 0, 0 <= x, y <= 1 along x.
    TracedCurves store;
    const Surface square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface wall{plane(P(0, 0.3, 0), V(0, 1, 0))};
    follow_intersection(store, square, wall, seed_on(square, wall, P(0.4, 0.3, 0.0)), kTol);
    ASSERT_EQ(store.polylines().size(), 1u);
    const std::vector<Point3D>& points = store.polylines()[0].points;
    const double end_a = std::min(points.front().x, points.back().x);
    const double end_b = std::max(points.front().x, points.back().x);
    EXPECT_NEAR(end_a, 0.0, kConf);
    EXPECT_NEAR(end_b, 1.0, kConf);
    for (const Point3D& p : points) {
        EXPECT_NEAR(p.y, 0.3, kConf);
        EXPECT_GE(p.x, -kConf);
        EXPECT_LE(p.x, 1.0 + kConf);
    }
}

TEST(FollowIntersection, LargeConfusionTracesNothing) {
    TracedCurves store;
    const Tolerance loose{0.2, 1e-12, 1e-9};
    follow_intersection(store, kPlaneZ0, kUnitSphere, {1.0, 0.0, 0.0, 0.0}, loose);
    EXPECT_TRUE(store.curves().empty());
}

// ---- marching ------------------------------------------------------------------

TEST(Marching, PlaneThroughSphereGivesTheEquator) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kPlaneZ0, kUnitSphere, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(closed(curves[0]));
    expect_on_both(curves[0], kPlaneZ0, kUnitSphere);
    // Exchanged, the equator runs the other way round.
    const std::vector<BSplineCurve3D> swapped = marching_intersection(kUnitSphere, kPlaneZ0, kTol);
    ASSERT_EQ(swapped.size(), 1u);
    expect_on_both(swapped[0], kPlaneZ0, kUnitSphere);
    const auto turning = [](const BSplineCurve3D& c) {
        const Point3D p = c.eval_point(0.0);
        const Point3D q = c.eval_point(0.01);
        return p.x * q.y - p.y * q.x;
    };
    EXPECT_LT(turning(curves[0]) * turning(swapped[0]), 0.0);
}

TEST(Marching, CrossingCylindersGiveTwoLoops) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kThin, kThick, kTol);
    ASSERT_EQ(curves.size(), 2u);
    double sides = 1.0;
    for (const BSplineCurve3D& c : curves) {
        EXPECT_TRUE(closed(c));
        expect_on_both(c, kThin, kThick);
        sides *= c.eval_point(0.3).x;
    }
    EXPECT_LT(sides, 0.0);  // one loop on each side
}

TEST(Marching, CrossingSquaresGiveOneEdgeToEdgeCurve) {
    const Surface a{bilinear(P(0, -1, 0), P(0, 1, 0), P(1, -1, 0), P(1, 1, 0))};
    const Surface b{bilinear(P(0, 0, -1), P(0, 0, 1), P(1, 0, -1), P(1, 0, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], a, b);
    const auto [lo, hi] = curves[0].bounds();
    const double x0 = curves[0].eval_point(lo).x;
    const double x1 = curves[0].eval_point(hi).x;
    EXPECT_NEAR(std::min(x0, x1), 0.0, kConf);
    EXPECT_NEAR(std::max(x0, x1), 1.0, kConf);
}

TEST(Marching, PlaneAcrossASplineWall) {
    // A curved bicubic wall standing on z in [-1, 1], cut by the plane z = 0.2.
    std::vector<std::vector<Point3D>> poles(4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) poles[i].push_back(P(i, 0.6 * std::sin(1.1 * i), -1.0 + 2.0 * j / 3.0));
    }
    const Surface wall{spline_surface(3, 3, std::move(poles))};
    const Surface cut{plane(P(0, 0, 0.2), V(0, 0, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(cut, wall, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], cut, wall);
    const auto [lo, hi] = curves[0].bounds();
    EXPECT_NEAR(std::min(curves[0].eval_point(lo).x, curves[0].eval_point(hi).x), 0.0, kConf);
    EXPECT_NEAR(std::max(curves[0].eval_point(lo).x, curves[0].eval_point(hi).x), 3.0, kConf);
}

TEST(Marching, DisjointTouchingAndCoincidentPairsGiveNothing) {
    const Surface far{sphere(P(5, 0, 0), 1.0)};
    EXPECT_TRUE(marching_intersection(kUnitSphere, far, kTol).empty());
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, up, kTol).empty());
    const Surface low_square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface high_square{bilinear(P(0, 0, 1), P(0, 1, 1), P(1, 0, 1), P(1, 1, 1))};
    EXPECT_TRUE(marching_intersection(low_square, high_square, kTol).empty());
    // Coincident squares: the patch pairs stop early, every seed is tangent.
    EXPECT_TRUE(marching_intersection(low_square, low_square, kTol).empty());
    // A sphere resting on the plane touches it at one point.
    const Surface resting{sphere(P(0, 0, 1), 1.0)};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, resting, kTol).empty());
}

TEST(Marching, LargeConfusionGivesNothing) {
    const Tolerance loose{0.2, 1e-12, 1e-9};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, kUnitSphere, loose).empty());
}

TEST(Marching, UnboundedDirectionsAreSampledFromMinusTenToTen) {
    // The plane x = 9.5 cuts a cylinder along x; the plane's own grid, ±10
    // about its origin 30 away, misses the cylinder, so the seed comes from
    // the cylinder's grid, whose axis samples run from −10 to 10.
    const Surface along_x{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
    const Surface cut{plane(P(9.5, 30, 30), V(1, 0, 0))};
    const std::vector<ParamQuad> from_cylinder = grid_seeds(along_x, cut, kTol);
    ASSERT_FALSE(from_cylinder.empty());
    EXPECT_NEAR(along_x.eval_point(from_cylinder[0][0], from_cylinder[0][1]).x, 9.5, kConf);
    const std::vector<BSplineCurve3D> curves = marching_intersection(cut, along_x, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(closed(curves[0]));
    expect_on_both(curves[0], cut, along_x);
}

TEST(Marching, WavySheetsCurvesLieOnBoth) {
    const Surface a{wavy_sheet()};
    const Surface b{second_wavy_sheet()};
    const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, kTol);
    ASSERT_FALSE(curves.empty());
    for (const BSplineCurve3D& c : curves) expect_on_both(c, a, b);
    // No two curves trace the same branch.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Point3D mid = curves[i].eval_point(0.5);
        for (std::size_t j = 0; j < curves.size(); ++j) {
            if (j == i) continue;
            double nearest = 1e300;
            for (int k = 0; k <= 400; ++k) nearest = std::min(nearest, distance(mid, curves[j].eval_point(k / 400.0)));
            EXPECT_GT(nearest, 1e-3);
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
