// Tracing of intersection curves and the marching intersection of two
// surfaces: closed loops, edge-to-edge arcs, corners at creases, joining
// walks, misses, and the oracles every traced curve passes (on both surfaces
// along its whole length, never doubling back).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/marching.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "intersect/marching/traced_curves.hpp"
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

// A roof: two planes of a degree-1 surface folded at u = 0.5 along the ridge
// x = 1, z = 0.5.
BSplineSurface roof_surface() {
    return BSplineSurface::make(1, 1, {{P(0, 0, 0), P(0, 1, 0)}, {P(1, 0, 0.5), P(1, 1, 0.5)}, {P(2, 0, 0), P(2, 1, 0)}},
                                 std::nullopt, {0.0, 0.5, 1.0}, {2, 1, 2}, {0.0, 1.0}, {2, 2}, false, false)
        .value();
}

TracedCurves store_for(const MarchLimits& limits) {
    return TracedCurves(2.0 * limits.longest_step, limits.same_curve());
}

// ---- the working limits ---------------------------------------------------------

TEST(MarchLimits, ConfusionRaisedToWhatDoublesResolve) {
    // The unit sphere and a plane: coordinates about 1 where they meet.
    for (const double c : {0.0, 1e-300, -1.0, std::nan("")}) {
        const MarchLimits raised = march_limits(kUnitSphere, kPlaneZ0, Tolerance{c, 1e-12, 1e-9});
        EXPECT_GT(raised.confusion, 1e-16) << c;
        EXPECT_LT(raised.confusion, 1e-15) << c;
    }
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, Tolerance{1e-15, 1e-12, 1e-9}).confusion, 1e-15);
    EXPECT_EQ(march_limits(kUnitSphere, kPlaneZ0, kTol).confusion, kConf);
    // A sphere a million units out resolves a million times less.
    const Surface far{sphere(P(1e6, 0, 0), 1.0)};
    EXPECT_GT(march_limits(far, far, Tolerance{1e-15, 1e-12, 1e-9}).confusion, 1e-10);
}

TEST(MarchLimits, StepsFollowTheSizeOfFeatures) {
    const MarchLimits sphere_plane = march_limits(kUnitSphere, kPlaneZ0, kTol);
    EXPECT_DOUBLE_EQ(sphere_plane.longest_step, 0.25);
    // Unbounded directions are traced to ±100, periodic ones marked.
    EXPECT_EQ(sphere_plane.domain[2], (std::pair<double, double>{-TRACE_REACH, TRACE_REACH}));
    EXPECT_EQ(sphere_plane.period[0], kTwoPi);
    EXPECT_EQ(sphere_plane.period[1], 0.0);
    // On a cone the step shrinks with the radius towards the apex.
    const Surface cone_z{cone(P(0, 0, 0), V(0, 0, 1), 0.5, 1.0)};
    const MarchLimits with_cone = march_limits(cone_z, kPlaneZ0, kTol);
    const double apex_v = -1.0 / std::sin(0.5);
    EXPECT_LT(with_cone.longest_step_at({0.0, apex_v + 1e-3, 0.0, 0.0}), 1e-3);
    EXPECT_GT(with_cone.longest_step_at({0.0, 0.0, 0.0, 0.0}), 0.2);
}

TEST(MarchLimits, CreasesAreTheKnotsWhereSurfacesBendOrChangeCurvature) {
    // Degree 1 in u with inner knots 0.25 and 0.5: both are creases; degree
    // 3 in v with a simple knot 0.5 (twice differentiable): none.
    std::vector<std::vector<Point3D>> poles(4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 5; ++j) poles[i].push_back(P(i, j, 0.1 * i * j));
    }
    const Surface s{BSplineSurface::make(1, 3, poles, std::nullopt, {0.0, 0.25, 0.5, 1.0}, {2, 1, 1, 2},
                                          {0.0, 0.5, 1.0}, {4, 1, 4}, false, false)
                        .value()};
    const MarchLimits limits = march_limits(s, kPlaneZ0, kTol);
    EXPECT_EQ(limits.creases[0], (std::vector<double>{0.25, 0.5}));
    EXPECT_TRUE(limits.creases[1].empty());
    EXPECT_TRUE(limits.creases[2].empty());
}

// ---- tracing one curve ----------------------------------------------------------

TEST(FollowIntersection, ClosedLoopWalksOneDirectionAlongTheNormalsCross) {
    const MarchLimits limits = march_limits(kThin, kThick, kTol);
    TracedCurves store = store_for(limits);
    const ParamQuad seed = seed_on(kThin, kThick, P(1.9, 0.0, 1.0));
    follow_intersection(store, kThin, kThick, seed, limits);
    ASSERT_EQ(store.fragments().size(), 1u);
    const std::vector<TracedPoint>& points = store.fragments()[0].points;
    const Point3D start = kThin.eval_point(seed[0], seed[1]);
    EXPECT_EQ(points.front().point, start);
    EXPECT_EQ(points.back().point, start);
    // The first step runs along N_A × N_B at the seed.
    const SurfaceD1 da = kThin.eval_d1(seed[0], seed[1]);
    const SurfaceD1 db = kThick.eval_d1(seed[2], seed[3]);
    const Vector3D t = cross(cross(da.su, da.sv), cross(db.su, db.sv));
    EXPECT_GT(dot(points[1].point - points[0].point, t), 0.0);
    // Every point, node or halfway check, on the loop x² + y² = 4,
    // y² + z² = 1 with x > 0.
    for (const TracedPoint& p : points) {
        EXPECT_NEAR(std::hypot(p.point.x, p.point.y), 2.0, kConf);
        EXPECT_NEAR(std::hypot(p.point.y, p.point.z), 1.0, kConf);
        EXPECT_GT(p.point.x, 0.0);
    }
    const std::vector<Chain> chains = store.chains();
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);

    // A second seed on the same loop adds nothing.
    follow_intersection(store, kThin, kThick, seed_on(kThin, kThick, P(1.8, 0.8, 0.0)), limits);
    EXPECT_EQ(store.fragments().size(), 1u);
}

TEST(FollowIntersection, TangentSeedAddsNothing) {
    const Surface touching{cylinder(P(0, 0, 1), V(1, 0, 0), 1.0)};
    const MarchLimits limits = march_limits(kPlaneZ0, touching, kTol);
    TracedCurves store = store_for(limits);
    const SurfaceProjection low = touching.project_point(P(0.5, 0, 0), kTol);
    follow_intersection(store, kPlaneZ0, touching, {0.5, 0.0, low.u, low.v}, limits);
    EXPECT_TRUE(store.fragments().empty());
}

TEST(FollowIntersection, StepsHalveTheFitTolerance) {
    // On the circle of radius 0.5 where the plane z = 0.866 cuts the unit
    // sphere, the cubic Hermite arc of every step misses the point met
    // halfway by no more than the fit tolerance, and the steps are not much
    // shorter than that needs: the step rule follows the fourth power law.
    const Surface cut{plane(P(0, 0, 0.8660254037844386), V(0, 0, 1))};
    const MarchLimits limits = march_limits(kUnitSphere, cut, kTol);
    TracedCurves store = store_for(limits);
    follow_intersection(store, kUnitSphere, cut, seed_on(kUnitSphere, cut, P(0.5, 0, 0.866)), limits);
    ASSERT_EQ(store.fragments().size(), 1u);
    const std::vector<TracedPoint>& points = store.fragments()[0].points;
    // A step of length h on a circle of radius r: Hermite error h⁴/(384 r³).
    const double r = 0.5;
    const double longest = std::sqrt(std::sqrt(384.0 * r * r * r * limits.fit_tolerance()));
    std::size_t steps = 0;
    for (std::size_t k = 2; k < points.size(); k += 2) {
        const double h = distance(points[k - 2].point, points[k].point);
        EXPECT_LE(h, 1.01 * longest) << k;
        ++steps;
    }
    // The loop's length over the longest acceptable step, with room for the
    // first steps growing from an eighth of the longest step.
    EXPECT_LT(static_cast<double>(steps), kTwoPi * r / longest * 1.6 + 8.0);
}

TEST(FollowIntersection, ArcOverAnEdgeEndsOnTheEdge) {
    // The plane y = 0.3 cuts the square z = 0, 0 <= x, y <= 1 along x.
    const Surface square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface wall{plane(P(0, 0.3, 0), V(0, 1, 0))};
    const MarchLimits limits = march_limits(square, wall, kTol);
    TracedCurves store = store_for(limits);
    follow_intersection(store, square, wall, seed_on(square, wall, P(0.4, 0.3, 0.0)), limits);
    const std::vector<Chain> chains = store.chains();
    ASSERT_EQ(chains.size(), 1u);
    const std::vector<TracedPoint>& points = chains[0].points;
    const double end_a = std::min(points.front().point.x, points.back().point.x);
    const double end_b = std::max(points.front().point.x, points.back().point.x);
    EXPECT_NEAR(end_a, 0.0, kConf);
    EXPECT_NEAR(end_b, 1.0, kConf);
    for (const TracedPoint& p : points) {
        EXPECT_NEAR(p.point.y, 0.3, kConf);
        EXPECT_GE(p.point.x, -kConf);
        EXPECT_LE(p.point.x, 1.0 + kConf);
    }
}

TEST(FollowIntersection, WalkRunningIntoATracedStretchContinuesIt) {
    // The first half of the equator traced by hand; a seed on the other half
    // walks round into both of its ends and closes the loop: one chain, and
    // no stretch of the equator twice.
    const MarchLimits limits = march_limits(kPlaneZ0, kUnitSphere, kTol);
    TracedCurves store = store_for(limits);
    std::vector<TracedPoint> half;
    for (int k = 0; k <= 60; ++k) {
        const double t = kPi * k / 60.0;
        const Point3D p = P(std::cos(t), std::sin(t), 0.0);
        const SurfaceProjection on = kUnitSphere.project_point(p, kTol);
        half.push_back({p, {p.x, p.y, on.u, on.v}, V(-std::sin(t), std::cos(t), 0.0), k % 2 == 0});
    }
    store.add(std::move(half));
    follow_intersection(store, kPlaneZ0, kUnitSphere, seed_on(kPlaneZ0, kUnitSphere, P(0.0, -1.0, 0.0)), limits);
    const std::vector<Chain> chains = store.chains();
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    // The new walks stay on the lower half (y <= 0), where nothing was traced.
    for (std::size_t f = 1; f < store.fragments().size(); ++f) {
        for (const TracedPoint& p : store.fragments()[f].points) EXPECT_LE(p.point.y, 1e-6);
    }
}

TEST(FollowIntersection, CornerWhereTheCurveCrossesACrease) {
    // The roof cut by the plane y = 0.4: the curve turns a corner on the
    // ridge.
    const Surface roof{roof_surface()};
    const Surface cut{plane(P(0, 0.4, 0), V(0, 1, 0))};
    const MarchLimits limits = march_limits(roof, cut, kTol);
    ASSERT_EQ(limits.creases[0], (std::vector<double>{0.5}));
    TracedCurves store = store_for(limits);
    follow_intersection(store, roof, cut, seed_on(roof, cut, P(0.5, 0.4, 0.5)), limits);
    const std::vector<Chain> chains = store.chains();
    ASSERT_EQ(chains.size(), 1u);
    std::size_t corners = 0;
    for (std::size_t k = 0; k + 1 < chains[0].points.size(); ++k) {
        const TracedPoint& p = chains[0].points[k];
        if (!(p.corner && chains[0].points[k + 1].corner)) continue;
        ++corners;
        EXPECT_NEAR(p.point.x, 1.0, kConf);
        EXPECT_NEAR(p.point.z, 0.5, kConf);
        // Arriving up one slope, leaving down the other.
        EXPECT_NEAR(p.tangent.z * chains[0].points[k + 1].tangent.z, -0.2, 1e-9);
    }
    EXPECT_EQ(corners, 1u);
}

TEST(FollowIntersection, SeedOnACreaseWalksDownBothSlopes) {
    // A seed right on the ridge sets off up one slope's stretch and down the
    // other's, each with its own tangent: one chain with its corner there.
    const Surface roof{roof_surface()};
    const Surface cut{plane(P(0, 0.4, 0), V(0, 1, 0))};
    const MarchLimits limits = march_limits(roof, cut, kTol);
    TracedCurves store = store_for(limits);
    const ParamQuad seed = meet_with_fixed(roof, cut, {0.5, 0.4, 1.0, 0.5}, 0, 0.5, kConf).value();
    ASSERT_EQ(seed[0], 0.5);
    follow_intersection(store, roof, cut, seed, limits);
    const std::vector<Chain> chains = store.chains();
    ASSERT_EQ(chains.size(), 1u);
    const std::vector<TracedPoint>& points = chains[0].points;
    EXPECT_NEAR(std::min(points.front().point.x, points.back().point.x), 0.0, kConf);
    EXPECT_NEAR(std::max(points.front().point.x, points.back().point.x), 2.0, kConf);
    std::size_t corners = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) corners += points[k].corner && points[k + 1].corner ? 1 : 0;
    EXPECT_EQ(corners, 1u);
}

TEST(FollowIntersection, LargeConfusionTracesNothing) {
    const Tolerance loose{0.2, 1e-12, 1e-9};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, kUnitSphere, loose).empty());
}

// ---- marching ------------------------------------------------------------------

TEST(Marching, PlaneThroughSphereGivesTheEquator) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kPlaneZ0, kUnitSphere, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_TRUE(curves[0].is_periodic());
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

TEST(Marching, SmallLoopNearThePoleOfASphere) {
    // The plane z = 0.999 cuts the unit sphere in a circle of radius 0.0447,
    // smaller than a cell of the sampling grid; the grid sample at the pole
    // is a turning point of the distance, tried again from around it.
    const Surface cut{plane(P(0, 0, 0.999), V(0, 0, 1))};
    for (const auto& [a, b] : {std::pair{&kUnitSphere, &cut}, std::pair{&cut, &kUnitSphere}}) {
        const std::vector<BSplineCurve3D> curves = marching_intersection(*a, *b, kTol);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_TRUE(curves[0].is_periodic());
        expect_on_both(curves[0], *a, *b);
        EXPECT_NEAR(std::hypot(curves[0].eval_point(0.3).x, curves[0].eval_point(0.3).y),
                    std::sqrt(1.0 - 0.999 * 0.999), 1e-6);
    }
}

TEST(Marching, ConfusionSetsTheAccuracyNotTheCut) {
    // The sphere cut by z = 0.5 is one closed curve at every confusion, each
    // within its own confusion of both surfaces.
    const Surface cut{plane(P(0, 0, 0.5), V(0, 0, 1))};
    for (const double c : {1e-7, 1e-11, 1e-13, 1e-15}) {
        const Tolerance tol{c, 1e-12, 1e-9};
        const std::vector<BSplineCurve3D> curves = marching_intersection(kUnitSphere, cut, tol);
        ASSERT_EQ(curves.size(), 1u) << c;
        EXPECT_TRUE(curves[0].is_periodic());
        expect_on_both(curves[0], kUnitSphere, cut, tol);
    }
}

TEST(Marching, CrossingCylindersGiveTwoLoops) {
    const std::vector<BSplineCurve3D> curves = marching_intersection(kThin, kThick, kTol);
    ASSERT_EQ(curves.size(), 2u);
    double sides = 1.0;
    for (const BSplineCurve3D& c : curves) {
        EXPECT_TRUE(c.is_periodic());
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
    EXPECT_EQ(curves[0].pole_count(), 4u);  // a straight line needs one span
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

TEST(Marching, CreasedSurfaceGivesOneCurveWithACorner) {
    // The roof cut by y = 0.4: one curve from x = 0 to
    // x = 2 over the ridge, its knot on the ridge of multiplicity 3.
    const Surface roof{roof_surface()};
    const Surface cut{plane(P(0, 0.4, 0), V(0, 1, 0))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(roof, cut, kTol);
    ASSERT_EQ(curves.size(), 1u);
    expect_on_both(curves[0], roof, cut);
    const std::span<const std::uint32_t> mults = curves[0].multiplicities();
    ASSERT_EQ(mults.size(), 3u);
    EXPECT_EQ(mults[1], 3u);
    const Point3D ridge = curves[0].eval_point(curves[0].knots()[1]);
    EXPECT_NEAR(ridge.x, 1.0, kConf);
    EXPECT_NEAR(ridge.z, 0.5, kConf);
    EXPECT_EQ(curves[0].pole_count(), 7u);  // two straight spans
}

TEST(Marching, DisjointTouchingAndCoincidentPairsGiveNothing) {
    const Surface far{sphere(P(5, 0, 0), 1.0)};
    EXPECT_TRUE(marching_intersection(kUnitSphere, far, kTol).empty());
    const Surface up{plane(P(0, 0, 1), V(0, 0, 1))};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, up, kTol).empty());
    const Surface low_square{bilinear(P(0, 0, 0), P(0, 1, 0), P(1, 0, 0), P(1, 1, 0))};
    const Surface high_square{bilinear(P(0, 0, 1), P(0, 1, 1), P(1, 0, 1), P(1, 1, 1))};
    EXPECT_TRUE(marching_intersection(low_square, high_square, kTol).empty());
    EXPECT_TRUE(marching_intersection(low_square, low_square, kTol).empty());
    // A sphere resting on the plane touches it at one point; the two meet
    // within the confusion over a disc, not along a curve.
    const Surface resting{sphere(P(0, 0, 1), 1.0)};
    EXPECT_TRUE(marching_intersection(kPlaneZ0, resting, kTol).empty());
    // A wave and its copy raised by a hundredth of the confusion coincide;
    // raised by ten confusions they are apart.
    std::vector<std::vector<Point3D>> poles(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) poles[i].push_back(P(0.8 * i, 0.8 * j, 0.3 * std::sin(1.6 * i) * std::cos(1.6 * j)));
    }
    const Surface wave{spline_surface(3, 3, poles)};
    for (const double rise : {1e-9, 1e-6}) {
        std::vector<std::vector<Point3D>> raised = poles;
        for (auto& row : raised) {
            for (Point3D& p : row) p = p + V(0, 0, rise);
        }
        EXPECT_TRUE(marching_intersection(wave, Surface{spline_surface(3, 3, raised)}, kTol).empty()) << rise;
    }
}

TEST(Marching, TwoPlanesGiveALineToTheTracedReach) {
    const Surface tilted{plane(P(0, 0, 0), V(0, 1, 1))};
    const std::vector<BSplineCurve3D> curves = marching_intersection(kPlaneZ0, tilted, kTol);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].pole_count(), 4u);
    const auto [lo, hi] = curves[0].bounds();
    EXPECT_NEAR(std::abs(curves[0].eval_point(lo).x), TRACE_REACH, 1e-9);
    EXPECT_NEAR(std::abs(curves[0].eval_point(hi).x), TRACE_REACH, 1e-9);
    expect_on_both(curves[0], kPlaneZ0, tilted);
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
    EXPECT_TRUE(curves[0].is_periodic());
    expect_on_both(curves[0], cut, along_x);
}

TEST(Marching, WavySheetsCurvesLieOnBothAndTraceEachStretchOnce) {
    const Surface a{wavy_sheet()};
    const Surface b{second_wavy_sheet()};
    const std::vector<BSplineCurve3D> curves = marching_intersection(a, b, kTol);
    ASSERT_EQ(curves.size(), 5u);
    for (const BSplineCurve3D& c : curves) expect_on_both(c, a, b);
    // No curve runs along another: samples of one stay away from the others.
    for (std::size_t i = 0; i < curves.size(); ++i) {
        for (int k = 1; k < 20; ++k) {
            const Point3D p = curves[i].eval_point(k / 20.0);
            for (std::size_t j = 0; j < curves.size(); ++j) {
                if (j == i) continue;
                EXPECT_GT(curves[j].project_point(p, kTol).distance, 1e-3) << i << " " << j << " " << k;
            }
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
