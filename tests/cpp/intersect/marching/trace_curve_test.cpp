// Tracing of one intersection curve: closed loops, edge-to-edge arcs, walks
// joining traced stretches, corners at creases, tangent seeds; every traced
// point on both surfaces by their own projections; the direction of the
// curve from the two normals, and the traced curve through a meeting point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/marching.hpp"
#include "intersect/marching/trace_curve.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "marching_support.hpp"
#include "surfaces/surface_conversion.hpp"
#include "values/transform.hpp"

namespace tavrilon::itest {
namespace {

ParamQuad seed_on(const Surface& a, const Surface& b, Point3D near) {
    const SurfaceProjection pa = a.project_point(near, kTol);
    const SurfaceProjection pb = b.project_point(a.eval_point(pa.u, pa.v), kTol);
    return meet(a, b, {pa.u, pa.v, pb.u, pb.v}, std::nullopt, kConf).value();
}

// The parameters of p's projections onto a and b.
ParamQuad projected_on(const Surface& a, const Surface& b, Point3D p) {
    const SurfaceProjection pa = a.project_point(p, kTol);
    const SurfaceProjection pb = b.project_point(p, kTol);
    return {pa.u, pa.v, pb.u, pb.v};
}

// Whether p (at its projections' parameters) lies on a curve of the store.
bool on_traced(const TracedCurves& store, const Surface& a, const Surface& b, Point3D p, const MarchLimits& limits,
               double least) {
    return traced_through(store, a, b, p, projected_on(a, b, p), limits, least).has_value();
}

TracedCurves store_for(const MarchLimits& limits) {
    return TracedCurves(2.0 * limits.longest_step, limits.same_curve(), limits.band(), 0.0, 2.0 * limits.widest_step);
}

// The store after tracing from the meeting point of a and b nearest `near`.
TracedCurves traced_from(const Surface& a, const Surface& b, Point3D near, const MarchLimits& limits) {
    TracedCurves store = store_for(limits);
    follow_intersection(store, a, b, seed_on(a, b, near), limits);
    return store;
}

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
    const std::vector<Chain> chains = chains_of(store);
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
    const TracedCurves store = traced_from(kUnitSphere, cut, P(0.5, 0, 0.866), limits);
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
    const TracedCurves store = traced_from(square, wall, P(0.4, 0.3, 0.0), limits);
    const std::vector<Chain> chains = chains_of(store);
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
    const std::vector<Chain> chains = chains_of(store);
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
    const TracedCurves store = traced_from(roof, cut, P(0.5, 0.4, 0.5), limits);
    const std::vector<Chain> chains = chains_of(store);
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
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    const std::vector<TracedPoint>& points = chains[0].points;
    EXPECT_NEAR(std::min(points.front().point.x, points.back().point.x), 0.0, kConf);
    EXPECT_NEAR(std::max(points.front().point.x, points.back().point.x), 2.0, kConf);
    std::size_t corners = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) corners += points[k].corner && points[k + 1].corner ? 1 : 0;
    EXPECT_EQ(corners, 1u);
}

void expect_traced_on_both(const TracedCurves& store, const Surface& a, const Surface& b, double confusion);

TEST(FollowIntersection, LoopsPassOverThePolesOfAParametrisation) {
    // The plane x = 0 cuts the unit sphere in a great circle through both
    // poles, where the sphere's latitude ends and its longitude jumps by
    // half a turn: one walk goes round over both poles and closes.
    const Surface meridian{plane(P(0, 0, 0), V(1, 0, 0))};
    const MarchLimits limits = march_limits(kUnitSphere, meridian, kTol);
    const TracedCurves store = traced_from(kUnitSphere, meridian, P(0, 1, 0.3), limits);
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    double top = 0.0;
    double bottom = 0.0;
    double longest_chord = 0.0;
    for (std::size_t k = 0; k < chains[0].points.size(); ++k) {
        const Point3D p = chains[0].points[k].point;
        EXPECT_NEAR(std::hypot(p.y, p.z), 1.0, kConf);
        EXPECT_NEAR(p.x, 0.0, kConf);
        top = std::max(top, p.z);
        bottom = std::min(bottom, p.z);
        const Point3D q = chains[0].points[(k + 1) % chains[0].points.size()].point;
        longest_chord = std::max(longest_chord, distance(p, q));
    }
    // Over both poles with no gap.
    EXPECT_GT(top, 1.0 - 0.5 * longest_chord * longest_chord);
    EXPECT_LT(bottom, -1.0 + 0.5 * longest_chord * longest_chord);
    EXPECT_LT(longest_chord, limits.longest_step);
    expect_traced_on_both(store, kUnitSphere, meridian, limits.confusion);
}

TEST(FollowIntersection, AlongAThinRingStepsFollowTheCircleNotTheTube) {
    // The ring of radii 1000 and 1 about x cut by the plane x = 0.5: the
    // outer circle, of radius 1000 + sqrt(0.75), is traced in steps as long
    // as its fit allows, far beyond a quarter of the tube's radius, so that
    // the walk takes hundreds of points, not tens of thousands.
    const Surface ring{torus(P(0, 0, 0), V(1, 0, 0), 1000.0, 1.0)};
    const Surface cut{plane(P(0.5, 0, 0), V(1, 0, 0))};
    const MarchLimits limits = march_limits(ring, cut, kTol);
    const double radius = 1000.0 + std::sqrt(0.75);
    const TracedCurves store = traced_from(ring, cut, P(0.5, radius, 0.0), limits);
    ASSERT_EQ(store.fragments().size(), 1u);
    const std::vector<TracedPoint>& points = store.fragments()[0].points;
    EXPECT_EQ(points.front().point, points.back().point);
    EXPECT_LT(points.size(), 2000u);
    double longest_chord = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(points[k].point.x, 0.5, kConf);
        EXPECT_NEAR(std::hypot(points[k].point.y, points[k].point.z), radius, kConf);
        if (k > 0) longest_chord = std::max(longest_chord, distance(points[k - 1].point, points[k].point));
    }
    EXPECT_GT(longest_chord, 10.0 * limits.longest_step);
}

TEST(FollowIntersection, ALoopSeededAtAPoleCloses) {
    // A tiny sphere centred on the unit sphere, its poles on the circle where
    // they meet, seeded at its south pole: the walk that cannot start there
    // leaves the other to close the loop.
    const Surface tiny{sphere(P(1, 0, 0), 1e-5)};
    const MarchLimits limits = march_limits(kUnitSphere, tiny, kTol);
    TracedCurves store = store_for(limits);
    const SurfaceProjection pa = kUnitSphere.project_point(P(1, 0, -1e-5), kTol);
    const ParamQuad seed = meet(kUnitSphere, tiny, {pa.u, pa.v, 0.0, -kPi / 2}, std::nullopt, kConf).value();
    follow_intersection(store, kUnitSphere, tiny, seed, limits);
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    double length = 0.0;
    for (std::size_t k = 0; k < chains[0].points.size(); ++k) {
        length += distance(chains[0].points[k].point, chains[0].points[(k + 1) % chains[0].points.size()].point);
    }
    // The circle of radius about 1e-5, once round.
    EXPECT_NEAR(length, kTwoPi * 1e-5, 2e-2 * kTwoPi * 1e-5);
}

TEST(FollowIntersection, SeedsWhereTheSurfacesTouchAddNothing) {
    // Beside the line where a plane touches a cylinder the two stay within
    // the confusion across a band; meeting points there are no curve.
    const Surface cyl{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface touching{plane(P(1, 0, 0), V(1, 0, 0))};
    const MarchLimits limits = march_limits(cyl, touching, kTol);
    TracedCurves store = store_for(limits);
    for (const double y : {4e-5, 1.2e-4}) {
        const ParamQuad q = seed_on(cyl, touching, P(1, y, 2.0));
        follow_intersection(store, cyl, touching, q, limits);
    }
    EXPECT_TRUE(store.fragments().empty());
}

// ---- the direction of the curve ---------------------------------------------

// First derivatives whose normals are (0, 0, 1) and (0, -sin θ, cos θ),
// scaled: the curve runs along x, the surfaces crossing at θ.
SurfaceD1 first_of(double scale) { return {P(0, 0, 0), V(2.0 * scale, 0, 0), V(0, 3.0 * scale, 0)}; }
SurfaceD1 second_at(double theta, double scale) {
    return {P(0, 0, 0), V(scale, 0, 0), V(0, 5.0 * std::cos(theta), 5.0 * std::sin(theta))};
}

TEST(CurveDirection, UnitTangentAcrossBothNormalsWithTheSineOfTheirAngle) {
    for (const double theta : {0.3, 1.2, kPi / 2, 2.5, -0.7}) {
        for (const double scale : {1e-6, 1.0, 1e6}) {
            const SurfaceD1 da = first_of(scale);
            const SurfaceD1 db = second_at(theta, 1.0 / scale);
            const auto d = curve_direction(da, db, kTol.angular);
            ASSERT_TRUE(d) << theta;
            const Vector3D na = cross(da.su, da.sv);
            const Vector3D nb = cross(db.su, db.sv);
            EXPECT_NEAR(magnitude(d->tangent), 1.0, 1e-15);
            EXPECT_NEAR(dot(d->tangent, na) / magnitude(na), 0.0, 1e-15);
            EXPECT_NEAR(dot(d->tangent, nb) / magnitude(nb), 0.0, 1e-15);
            EXPECT_GT(dot(d->tangent, cross(na, nb)), 0.0) << "along N_A x N_B";
            EXPECT_NEAR(d->crossing, std::fabs(std::sin(theta)), 1e-15) << theta << " " << scale;
        }
    }
}

TEST(CurveDirection, NothingWhereTheSurfacesAreTangent) {
    const SurfaceD1 da = first_of(1.0);
    for (const double theta : {0.0, kPi, 1e-13, kPi - 1e-13}) {
        EXPECT_FALSE(curve_direction(da, second_at(theta, 1.0), kTol.angular)) << theta;
    }
    // Just past the angular tolerance the direction is known again.
    EXPECT_TRUE(curve_direction(da, second_at(1e-10, 1.0), kTol.angular));
    // A degenerate surface point has no normal.
    const SurfaceD1 flat{P(0, 0, 0), V(1, 0, 0), V(0, 0, 0)};
    EXPECT_FALSE(curve_direction(flat, second_at(1.0, 1.0), kTol.angular));
}

// ---- traced points ---------------------------------------------------------------

// Every traced point lies on both surfaces (by each surface's own projection)
// and at its parameters on each, and its tangent is square to both normals.
void expect_traced_on_both(const TracedCurves& store, const Surface& a, const Surface& b, double confusion) {
    const Tolerance exact{0.0, kTol.angular, kTol.parametric};
    std::size_t count = 0;
    for (const Fragment& f : store.fragments()) {
        for (const TracedPoint& p : f.points) {
            ++count;
            EXPECT_LE(a.project_point(p.point, exact).distance, confusion);
            EXPECT_LE(b.project_point(p.point, exact).distance, confusion);
            EXPECT_LE(distance(a.eval_point(p.at[0], p.at[1]), p.point), confusion);
            EXPECT_LE(distance(b.eval_point(p.at[2], p.at[3]), p.point), confusion);
            const SurfaceD1 da = a.eval_d1(p.at[0], p.at[1]);
            const SurfaceD1 db = b.eval_d1(p.at[2], p.at[3]);
            const Vector3D na = cross(da.su, da.sv);
            const Vector3D nb = cross(db.su, db.sv);
            EXPECT_NEAR(magnitude(p.tangent), 1.0, 1e-12);
            EXPECT_NEAR(dot(p.tangent, na) / magnitude(na), 0.0, 1e-6);
            EXPECT_NEAR(dot(p.tangent, nb) / magnitude(nb), 0.0, 1e-6);
        }
    }
    EXPECT_GT(count, 10u);
}

TEST(FollowIntersection, TracedPointsLieOnBothSurfaces) {
    const Surface offset_sphere{sphere(P(0.3, -0.2, 0.4), 1.7)};
    const Surface wavy_a{wavy_sheet()};
    const Surface wavy_b{second_wavy_sheet()};
    struct Pair {
        const Surface* a;
        const Surface* b;
        Point3D near;
    };
    const Pair pairs[] = {
        {&kThin, &kThick, P(1.9, 0.0, 1.0)},
        {&offset_sphere, &kThin, P(1.0, 1.0, 0.0)},
        {&kUnitSphere, &kPlaneZ0, P(0.0, 1.0, 0.0)},
    };
    for (const Pair& pair : pairs) {
        const MarchLimits limits = march_limits(*pair.a, *pair.b, kTol);
        TracedCurves store = store_for(limits);
        follow_intersection(store, *pair.a, *pair.b, seed_on(*pair.a, *pair.b, pair.near), limits);
        expect_traced_on_both(store, *pair.a, *pair.b, limits.confusion);
    }
    // The wavy sheets, from the first of their grid seeds.
    const MarchLimits limits = march_limits(wavy_a, wavy_b, kTol);
    const std::vector<ParamQuad> seeds = grid_seeds(wavy_a, wavy_b, limits.domain[0], limits.domain[1], kTol);
    ASSERT_FALSE(seeds.empty());
    TracedCurves store = store_for(limits);
    follow_intersection(store, wavy_a, wavy_b, seeds.front(), limits);
    expect_traced_on_both(store, wavy_a, wavy_b, limits.confusion);
}

TEST(TracedThrough, TellsBranchesAFewConfusionsApartFromAWalksOwnCurve) {
    // A plane 4 confusions from a cone's apex cuts both nappes in hyperbola
    // branches whose vertices lie 7.8 confusions apart, crossing steeply.
    constexpr double c = 1e-2;
    const double lean = std::tan(0.8);
    const Surface cone_z{cone(P(0, 0, 1), V(0, 0, 1), 0.8, lean)};
    const Surface side{plane(P(4.0 * c, 0, 0), V(1, 0, 0))};
    const MarchLimits limits = march_limits(cone_z, side, Tolerance{c, kTol.angular, kTol.parametric});
    TracedCurves store = store_for(limits);
    follow_intersection(store, cone_z, side, seed_on(cone_z, side, P(4.0 * c, 0.5, 0.5)), limits);
    const Point3D upper{4.0 * c, 0.0, 4.0 * c / lean};
    const Point3D lower{4.0 * c, 0.0, -4.0 * c / lean};
    // A walk's meeting point is on the traced upper branch only there.
    EXPECT_TRUE(on_traced(store, cone_z, side, upper, limits, limits.on_curve()));
    EXPECT_FALSE(on_traced(store, cone_z, side, lower, limits, limits.on_curve()));
    // A seed within the same-curve distance is taken as traced.
    EXPECT_TRUE(on_traced(store, cone_z, side, lower, limits, limits.same_curve()));
}

TEST(TracedThrough, FindsTheTracedCurveThroughAMeetingPointAndNoOther) {
    // The crossing cylinders meet in two loops, x > 0 and x < 0; one traced.
    const MarchLimits limits = march_limits(kThin, kThick, kTol);
    TracedCurves store = store_for(limits);
    follow_intersection(store, kThin, kThick, seed_on(kThin, kThick, P(1.9, 0.0, 1.0)), limits);
    ASSERT_EQ(store.fragments().size(), 1u);
    for (const Point3D near : {P(1.8, 0.8, 0.0), P(1.7, -1.0, -0.3), P(2.0, 0.0, -1.0)}) {
        const ParamQuad q = seed_on(kThin, kThick, near);
        const auto s = traced_through(store, kThin, kThick, kThin.eval_point(q[0], q[1]), q, limits,
                                      limits.same_curve());
        ASSERT_TRUE(s) << near.x << " " << near.y << " " << near.z;
        EXPECT_EQ(s->fragment, 0u);
    }
    const ParamQuad other = seed_on(kThin, kThick, P(-1.9, 0.0, 1.0));
    EXPECT_FALSE(
        traced_through(store, kThin, kThick, kThin.eval_point(other[0], other[1]), other, limits, limits.same_curve()));
    // Off both surfaces, beside the traced loop: no curve passes there.
    EXPECT_FALSE(on_traced(store, kThin, kThick, P(1.9, 0.0, 1.3), limits, limits.same_curve()));
}

// ---- nodes, where two branches cross and the surfaces are tangent ------------------

// The length of a closed chain's polyline.
double loop_length(const Chain& chain) {
    double length = 0.0;
    for (std::size_t k = 0; k < chain.points.size(); ++k) {
        length += distance(chain.points[k].point, chain.points[(k + 1) % chain.points.size()].point);
    }
    return length;
}

// The length of the figure eight where the plane x = R - r, tangent to the
// torus about z at its inner equator, cuts it: both lobes, from the tube's
// angle v (radius R + r cos v from the axis, height r sin v).
double torus_lobes_length(double big, double small) {
    const int n = 200000;
    double length = 0.0;
    for (int k = 0; k < n; ++k) {
        const auto at = [&](int i) {
            const double v = kTwoPi * i / n;
            const double rho = big + small * std::cos(v);
            const double d = big - small;
            return P(d, std::sqrt(std::max(rho * rho - d * d, 0.0)), small * std::sin(v));
        };
        length += 2.0 * distance(at(k), at(k + 1));
    }
    return length;
}

struct NodeCase {
    const char* name;
    Surface a;
    Surface b;
    Point3D near;
    double length;
};

class ThroughANode : public ::testing::TestWithParam<NodeCase> {};

TEST_P(ThroughANode, OneWalkGoesOnOverTheNodeAndComesRound) {
    // N_A x N_B shrinks to nothing at the node and grows again reversed: the
    // walk steps over it on its own branch (not onto the one crossing it),
    // taking the reversed direction as its own, and comes round to its seed
    // over every node on the way: one loop, the whole branch long.
    const NodeCase& c = GetParam();
    const MarchLimits limits = march_limits(c.a, c.b, kTol);
    const TracedCurves store = traced_from(c.a, c.b, c.near, limits);
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_NEAR(loop_length(chains[0]), c.length, 1e-3 * c.length);
    expect_traced_on_both(store, c.a, c.b, limits.confusion);
}

// The perimeter of the ellipse with semi-axes 1 and sqrt(2) (a plane x = +-z
// through the unit cylinder about z), which Viviani's curve of a sphere of
// radius 2 and a cylinder of radius 1 through its centre matches twice over.
constexpr double kEllipse = 7.640395578055424;

INSTANTIATE_TEST_SUITE_P(
    Nodes, ThroughANode,
    ::testing::Values(NodeCase{"cylinders", cylinder(P(0, 0, 0), V(0, 0, 1), 1.0),
                               cylinder(P(0, 0, 0), V(1, 0, 0), 1.0), P(1, 0, 1), kEllipse},
                      NodeCase{"Viviani", sphere(P(0, 0, 0), 2.0), cylinder(P(1, 0, 0), V(0, 0, 1), 1.0),
                               P(1, 1, std::sqrt(2.0)), 2.0 * kEllipse},
                      NodeCase{"torus lobes", torus(P(0, 0, 0), V(0, 0, 1), 1.0, 0.3), plane(P(0.7, 0, 0), V(1, 0, 0)),
                               P(0.7, 1.0954451150103321, 0.0), torus_lobes_length(1.0, 0.3)}),
    [](const ::testing::TestParamInfo<NodeCase>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(TracedThrough, TellsTheBranchCrossingAtANodeFromTheTracedOne) {
    // The unit cylinders about z and x meet in the ellipses x = z and x = -z,
    // which cross at (0, +-1, 0) where the cylinders are tangent. With x = z
    // traced, the band c / sin across it widens without bound towards the
    // nodes and takes in the other ellipse: points of x = -z are still not on
    // it outside the node's waist (the surfaces part between the branches by
    // about the square of the distance to the node), while points of x = z
    // beside the node are.
    const Surface about_z{cylinder(P(0, 0, 0), V(0, 0, 1), 1.0)};
    const Surface about_x{cylinder(P(0, 0, 0), V(1, 0, 0), 1.0)};
    for (const double c : {1e-7, 1e-5, 1e-3}) {
        const MarchLimits limits = march_limits(about_z, about_x, {c, kTol.angular, kTol.parametric});
        TracedCurves store = store_for(limits);
        follow_intersection(store, about_z, about_x, seed_on(about_z, about_x, P(1, 0, 1)), limits);
        for (const double d : {0.3, 0.1, 0.03, 0.01}) {
            // The waist: where the surfaces part by less than the confusion
            // between the branches.
            if (d < 4.0 * std::sqrt(c)) continue;
            for (const double side : {1.0, -1.0}) {
                const double s = d / std::sqrt(2.0);
                const Point3D crossing{s, side * std::sqrt(1.0 - s * s), -s};
                const Point3D along{s, side * std::sqrt(1.0 - s * s), s};
                const ParamQuad q = seed_on(about_z, about_x, crossing);
                const ParamQuad r = seed_on(about_z, about_x, along);
                EXPECT_FALSE(traced_through(store, about_z, about_x, crossing, q, limits, limits.on_curve()))
                    << c << " " << d << " " << side;
                EXPECT_TRUE(traced_through(store, about_z, about_x, along, r, limits, limits.on_curve()))
                    << c << " " << d << " " << side;
            }
        }
    }
}

// ---- knot lines --------------------------------------------------------------------

// z = 0 over [-1, 1]² as a biquadratic patch whose knot lines (creases for
// marching) run along x = 0 and y = 0.
BSplineSurface knotted_square() {
    const std::vector<double> s{-1.0, -0.5, 0.5, 1.0};
    std::vector<std::vector<Point3D>> poles;
    for (const double x : s) {
        poles.emplace_back();
        for (const double y : s) poles.back().push_back(P(x, y, 0.0));
    }
    return BSplineSurface::make(2, 2, std::move(poles), std::nullopt, {0.0, 0.5, 1.0}, {3, 1, 3}, {0.0, 0.5, 1.0},
                                {3, 1, 3}, false, false)
        .value();
}

struct KnotLineCase {
    const char* name;
    Surface a;
    Surface b;
    Point3D near;
    Point3D from;
    Point3D to;
};

class AlongAKnotLine : public ::testing::TestWithParam<KnotLineCase> {};

TEST_P(AlongAKnotLine, OneArcFromEdgeToEdge) {
    // The curve runs along a knot line, where the parameter across it moves
    // by rounding only: no corner there, one walk each way to the edges.
    const KnotLineCase& c = GetParam();
    const MarchLimits limits = march_limits(c.a, c.b, kTol);
    const TracedCurves store = traced_from(c.a, c.b, c.near, limits);
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    const std::vector<TracedPoint>& points = chains[0].points;
    const bool reversed = distance(points.front().point, c.to) < distance(points.front().point, c.from);
    EXPECT_LE(distance(reversed ? points.back().point : points.front().point, c.from), kConf);
    EXPECT_LE(distance(reversed ? points.front().point : points.back().point, c.to), kConf);
    for (const TracedPoint& p : points) EXPECT_LE(TracedCurves::distance_to_segment(p.point, c.from, c.to), kConf);
}

INSTANTIATE_TEST_SUITE_P(
    KnotLines, AlongAKnotLine,
    ::testing::Values(KnotLineCase{"square_and_wall", knotted_square(),
                                   bilinear(P(0, -1, -1), P(0, -1, 1), P(0, 1, -1), P(0, 1, 1)), P(0, 0.3, 0),
                                   P(0, -1, 0), P(0, 1, 0)},
                      KnotLineCase{"square_and_plane_x", knotted_square(), plane(P(0, 0, 0), V(1, 0, 0)), P(0, -0.7, 0),
                                   P(0, -1, 0), P(0, 1, 0)},
                      KnotLineCase{"square_and_plane_y", knotted_square(), plane(P(0, 0, 0), V(0, 1, 0)), P(0.6, 0, 0),
                                   P(-1, 0, 0), P(1, 0, 0)},
                      KnotLineCase{"square_far_out",
                                   transformed(Surface{knotted_square()}, Transform::translation(V(1e7, -1e7, 5e6))),
                                   plane(P(1e7, 0, 0), V(1, 0, 0)), P(1e7, -1e7 + 0.2, 5e6), P(1e7, -1e7 - 1, 5e6),
                                   P(1e7, -1e7 + 1, 5e6)},
                      KnotLineCase{"roof_ridge", roof_surface(), plane(P(1, 0, 0), V(1, 0, 0)), P(1, 0.5, 0.5),
                                   P(1, 0, 0.5), P(1, 1, 0.5)}),
    [](const ::testing::TestParamInfo<KnotLineCase>& param) { return std::string(param.param.name); });

TEST(FollowIntersection, ASeedAtThePoleOfAnExactSphereSetsOffAlongTheCurve) {
    // At the poles of the exact rational sphere the u derivative is pure
    // rounding, the more so far from the origin: the curve's direction at a
    // seed there is taken from derivatives a little way off the pole. The
    // walks go round the great circle of the plane x = 0 through both poles
    // and meet: one loop, each traced point with the circle's tangent.
    for (const double far : {0.0, 1e7}) {
        const Transform move = Transform::translation(V(far, -far, 0.5 * far));
        const Surface exact = transformed(Surface{to_bspline(sphere(P(0, 0, 0), 1.0)).value()}, move);
        const Surface meridian = transformed(Surface{plane(P(0, 0, 0), V(1, 0, 0))}, move);
        const MarchLimits limits = march_limits(exact, meridian, kTol);
        ASSERT_TRUE(limits.collapsed[1][0] && limits.collapsed[1][1]);
        TracedCurves store = store_for(limits);
        const SurfaceProjection on = meridian.project_point(move.apply_point(P(0, 0, -1)), kTol);
        follow_intersection(store, exact, meridian, {0.3, -kPi / 2, on.u, on.v}, limits);
        const std::vector<Chain> chains = chains_of(store);
        ASSERT_EQ(chains.size(), 1u) << far;
        const Point3D centre = move.apply_point(P(0, 0, 0));
        for (const TracedPoint& p : chains[0].points) {
            const Vector3D r = p.point - centre;
            EXPECT_NEAR(magnitude(r), 1.0, kConf) << far;
            // Along the circle: across the radius, in the plane x = 0 (to
            // what the rounding of the far pole's derivatives leaves).
            EXPECT_NEAR(dot(p.tangent, r), 0.0, 1e-4) << far;
            EXPECT_NEAR(p.tangent.x, 0.0, 1e-4) << far;
        }
    }
}

TEST(FollowIntersection, AJoiningWalkEndsAtTheEndItJoins) {
    // Seeds on the segment where the squares z = 0 and y = 0 meet, one after
    // the other: each walk that runs into a traced stretch ends at the end
    // of the fragment it joins, so that every linked end meets its partner
    // and a seed between them finds the curve traced.
    const Surface flat{square_z0()};
    const Surface wall{square_y0()};
    const MarchLimits limits = march_limits(flat, wall, kTol);
    TracedCurves store = store_for(limits);
    for (const double x : {0.5, 0.1, 0.9, 0.3}) {
        follow_intersection(store, flat, wall, seed_on(flat, wall, P(x, 0, 0)), limits);
    }
    for (std::size_t f = 0; f < store.fragments().size(); ++f) {
        for (std::size_t end = 0; end < 2; ++end) {
            const std::optional<FragmentEnd>& link = store.fragments()[f].links[end];
            if (!link) continue;
            const Fragment& other = store.fragments()[link->fragment];
            const Point3D here = end == 0 ? store.fragments()[f].points.front().point
                                          : store.fragments()[f].points.back().point;
            const Point3D there = link->end == 0 ? other.points.front().point : other.points.back().point;
            EXPECT_LE(distance(here, there), kConf) << f << " " << end;
        }
    }
    const std::vector<Chain> chains = chains_of(store);
    ASSERT_EQ(chains.size(), 1u);
    for (const double x : {0.05, 0.2, 0.4, 0.7, 0.95}) {
        const ParamQuad q = seed_on(flat, wall, P(x, 0, 0));
        EXPECT_TRUE(traced_through(store, flat, wall, P(x, 0, 0), q, limits, limits.same_curve())) << x;
    }
}

}  // namespace
}  // namespace tavrilon::itest
