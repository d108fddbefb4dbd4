// Projection of points onto B-spline surfaces and the distance extrema.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bspline_surface_oracle.hpp"
#include "param_name.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/surface_projection.hpp"

namespace tavrilon {
namespace {

using testing_support::catalogue_surface;
using testing_support::DirectionCase;
using testing_support::kInf;
using testing_support::kNaN;
using testing_support::near;
using testing_support::ParamName;
using testing_support::Random;
using testing_support::SurfaceCase;
using testing_support::surface_catalogue;

// Checks the nearest point of a surface to a query and the list of local distance minima. Planes,
// spheres and roofs have answers known by hand; on the catalogue surfaces results are held against
// a sampled search and against conditions that a minimum has to meet, such as a residual
// perpendicular to the tangents. The helpers build the surfaces and state these conditions, and
// the tests combine them. The extrema of a query have to begin with its projection. Further tests
// limit the work done and feed in values that are not finite.
const Tolerance kTol{};

// The unit square in the plane z = 0 with S(u, v) = (u, v, 0), so the parameters of a foot can be
// read off its coordinates.
BSplineSurface square() {
    auto s = BSplineSurface::make(1, 1, {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}}, {0, 1}, {2, 2}, {0, 1},
                                  {2, 2}, false, false);
    return *s;
}

// The exact rational sphere of radius r about c: quadratic, four quarter arcs
// around (u) and two from pole to pole (v). Its joints are tangent-continuous
// although each knot has multiplicity 2.
BSplineSurface sphere(double r, Point3D c, bool periodic = false) {
    // Weight of the middle pole of a quarter circle, the cosine of 45 degrees; the end poles of an
    // arc weigh 1.
    const double h = std::sqrt(0.5);
    // Even entries lie on the circle, odd ones are the corners where the tangents of neighbouring
    // joints meet. The ninth repeats the first to close the ring.
    const double ring[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double ring_w[9] = {1, h, 1, h, 1, h, 1, h, 1};
    // Half circle given as distance from the axis and height. That distance is 0 at both ends, so
    // all poles around the ring fall together there in one point.
    const double prof[5][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};
    const double prof_w[5] = {1, h, 1, h, 1};
    std::vector<std::vector<Point3D>> poles(9);
    std::vector<std::vector<double>> weights(9);
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 5; ++j) {
            poles[i].push_back(
                {c.x + r * ring[i][0] * prof[j][0], c.y + r * ring[i][1] * prof[j][0], c.z + r * prof[j][1]});
            // A tensor product of two rational curves takes the product of their weights: a pole
            // in the middle of both arcs gets h * h = 0.5.
            weights[i].push_back(ring_w[i] * prof_w[j]);
        }
    }
    // A periodic direction does not store the closing row again, and its seam knot has
    // multiplicity 2. The 8 rows left match the multiplicities without the last, 2 + 2 + 2 + 2,
    // while the clamped form needs 3 + 2 + 2 + 2 + 3 = 9 + 3.
    if (periodic) {
        poles.pop_back();
        weights.pop_back();
    }
    auto s = BSplineSurface::make(
        2, 2, poles, weights, {0, 1, 2, 3, 4},
        periodic ? std::vector<std::uint32_t>{2, 2, 2, 2, 2} : std::vector<std::uint32_t>{3, 2, 2, 2, 3}, {0, 1, 2},
        {3, 2, 3}, periodic, false);
    return *s;
}

// Nearest distance by dense sampling, polished by a shrinking pattern search.
struct Sampled {
    double u;
    double v;
    double distance;
};

// Uses nothing but eval_point, so it is independent of the projection's search. The result is an
// upper bound of the true distance, as the polish can settle in a local minimum when the grid
// misses the lowest one.
Sampled dense_nearest(const BSplineSurface& s, Point3D p, int per_direction = 160) {
    const auto [u0, u1] = s.u_bounds();
    const auto [v0, v1] = s.v_bounds();
    Sampled best{u0, v0, kInf};
    for (int i = 0; i <= per_direction; ++i) {
        for (int j = 0; j <= per_direction; ++j) {
            const double u = u0 + (u1 - u0) * i / per_direction;
            const double v = v0 + (v1 - v0) * j / per_direction;
            const double d = distance(p, s.eval_point(u, v));
            if (d < best.distance) best = {u, v, d};
        }
    }
    double hu = (u1 - u0) / per_direction;
    double hv = (v1 - v0) / per_direction;
    while (hu > 1e-13 * (1 + std::abs(u1 - u0)) || hv > 1e-13 * (1 + std::abs(v1 - v0))) {
        bool moved = false;
        for (const auto& [a, b] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
            const double u = std::clamp(best.u + a * hu, u0, u1);
            const double v = std::clamp(best.v + b * hv, v0, v1);
            const double d = distance(p, s.eval_point(u, v));
            if (d < best.distance) {
                best = {u, v, d};
                moved = true;
            }
        }
        // Steps shrink only when none of the eight neighbours is nearer. Each move strictly lowers
        // the distance, so the loop cannot circle between points.
        if (!moved) {
            hu *= 0.5;
            hv *= 0.5;
        }
    }
    return best;
}

// Inside the domain of each open direction, in [first, last] of a periodic one.
void expect_in_domain(const BSplineSurface& s, double u, double v) {
    EXPECT_GE(u, s.u_bounds().start);
    EXPECT_LE(u, s.u_bounds().end);
    EXPECT_GE(v, s.v_bounds().start);
    EXPECT_LE(v, s.v_bounds().end);
}

// Whether t is a knot where the direction may have a kink (multiplicity at
// least the degree).
bool on_crease(const KnotVector& kv, double t) {
    // Exact comparison suffices because a result held on a kink carries the knot value itself. A
    // knot of multiplicity 2 in degree 2 counts even where the surface is smooth, as on the
    // sphere; that only leaves a check out.
    for (std::size_t i = 0; i < kv.knots().size(); ++i) {
        if (kv.knots()[i] == t && kv.multiplicities()[i] >= kv.degree()) return true;
    }
    return false;
}

// The residual is orthogonal to each tangent whose parameter is not held at
// an open domain end or on a kink.
void expect_orthogonal(const BSplineSurface& s, Point3D p, double u, double v, double rel) {
    const SurfaceD1 d = s.eval_d1(u, v);
    const Vector3D r = p - d.point;
    const double scale = magnitude(r);
    if (scale < 1e-9) return;
    // At an open end the distance may still fall towards the outside, and on a kink the two sides
    // have different tangents, so a true minimum there need not be perpendicular. A periodic seam
    // is exempt only if it is a crease.
    const bool u_end = (!s.is_u_periodic() && (u == s.u_bounds().start || u == s.u_bounds().end)) ||
                       on_crease(s.u_knot_vector(), u);
    const bool v_end = (!s.is_v_periodic() && (v == s.v_bounds().start || v == s.v_bounds().end)) ||
                       on_crease(s.v_knot_vector(), v);
    if (!u_end) {
        // Divided by both lengths the product is the cosine of the angle, so rel does not depend
        // on the size of the surface or the speed of its parameters.
        EXPECT_LE(std::abs(dot(r, d.su)), rel * scale * magnitude(d.su)) << "u " << u << " v " << v;
    }
    if (!v_end) {
        EXPECT_LE(std::abs(dot(r, d.sv)), rel * scale * magnitude(d.sv)) << "u " << u << " v " << v;
    }
}

// ---------------------------------------------------------------- projection

TEST(BSplineSurfaceProjection, PlanarSquareFootCornerAndEdge) {
    const BSplineSurface s = square();
    const SurfaceProjection foot = s.project_point({0.25, 0.625, -3.0}, kTol);
    EXPECT_NEAR(foot.u, 0.25, 1e-14);
    EXPECT_NEAR(foot.v, 0.625, 1e-14);
    EXPECT_NEAR(foot.distance, 3.0, 1e-14);

    // Beyond a corner: that corner exactly, from a net's corner point.
    const SurfaceProjection corner = s.project_point({-1, -2, 0}, kTol);
    EXPECT_EQ(corner.u, 0.0);
    EXPECT_EQ(corner.v, 0.0);
    EXPECT_EQ(corner.distance, std::sqrt(5.0));
    const SurfaceProjection far_corner = s.project_point({2, 1.5, 1}, kTol);
    EXPECT_EQ(far_corner.u, 1.0);
    EXPECT_EQ(far_corner.v, 1.0);

    // Beyond the middle of an edge: on the edge, the parameter across it the
    // domain end.
    const SurfaceProjection edge = s.project_point({0.5, -1, 0.5}, kTol);
    EXPECT_NEAR(edge.u, 0.5, 1e-12);
    EXPECT_EQ(edge.v, 0.0);
    EXPECT_NEAR(edge.distance, std::sqrt(1.25), 1e-14);
}

TEST(BSplineSurfaceProjection, OnTheSurfaceIsDistanceZero) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[4], 3);
    const Point3D on = s.eval_point(0.3, 0.9);
    const SurfaceProjection r = s.project_point(on, kTol);
    EXPECT_EQ(r.distance, 0.0);
    EXPECT_TRUE(s.contains(on, kTol));
    const Point3D off = on + Vector3D{0, 0, 1e-3};
    EXPECT_FALSE(s.contains(off, kTol));
    const Tolerance loose{1e-2, 1e-12, 1e-9};
    // The offset of 1e-3 is below this tolerance's 1e-2, and a distance within tolerance is
    // reported as exactly 0, not as 1e-3.
    EXPECT_EQ(s.project_point(off, loose).distance, 0.0);
    EXPECT_TRUE(s.contains(off, loose));
    EXPECT_TRUE(s.project_points({}, kTol).empty());
    const std::vector<Point3D> two{on, off};
    const auto both = s.project_points(two, kTol);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1], s.project_point(off, kTol));
}

TEST(BSplineSurfaceProjection, RecoversFeetFromNormalOffsets) {
    // Two by two spans, rational.
    const DirectionCase u{3, {0, 0.5, 1}, {4, 1, 4}, false};
    const DirectionCase v{2, {0, 0.4, 1}, {3, 1, 3}, false};
    const BSplineSurface s = catalogue_surface({"two_by_two", u, v, true}, 77);
    Random rng(12);
    for (int k = 0; k < 60; ++k) {
        const double u0 = rng.uniform(0.05, 0.95);
        const double v0 = rng.uniform(0.05, 0.95);
        const SurfaceD1 d = s.eval_d1(u0, v0);
        const Vector3D n = *normalized(cross(d.su, d.sv));
        const double side = k % 2 == 0 ? 1.0 : -1.0;
        // The normal has length 1, so the factor is the distance itself. It has to stay small
        // against the radii of curvature, or another surface point could be nearer than the one at
        // (u0, v0).
        const Point3D p = d.point + n * (0.02 * side);
        const SurfaceProjection r = s.project_point(p, kTol);
        EXPECT_NEAR(r.u, u0, 1e-9);
        EXPECT_NEAR(r.v, v0, 1e-9);
        EXPECT_NEAR(r.distance, 0.02, 1e-12);
    }
}

class ProjectionCatalogue : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ProjectionCatalogue, AgreesWithDenseSamplingAndIsOrthogonal) {
    const BSplineSurface s = catalogue_surface(GetParam(), 91);
    const BoundingBox3D& box = s.patch_tree().box_tree.nodes()[0].box;
    Random rng(14);
    for (int k = 0; k < 6; ++k) {
        const Point3D p{rng.uniform(box.min.x - 1, box.max.x + 1), rng.uniform(box.min.y - 1, box.max.y + 1),
                        rng.uniform(box.min.z - 1.5, box.max.z + 1.5)};
        const SurfaceProjection r = s.project_point(p, kTol);
        const Sampled want = dense_nearest(s, p, 60);
        // One-sided because sampling can only overestimate the minimum: the projection may be
        // nearer than the sample, but not farther beyond the slack.
        EXPECT_LE(r.distance, want.distance + 1e-9) << "query " << k;
        EXPECT_NEAR(r.distance, distance(p, s.eval_point(r.u, r.v)), 1e-12);
        expect_in_domain(s, r.u, r.v);
        expect_orthogonal(s, p, r.u, r.v, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ProjectionCatalogue, ::testing::ValuesIn(surface_catalogue()), ParamName{});

TEST(BSplineSurfaceProjection, PatchSummariesOnlySkipWork) {
    // Without the summaries and the kept nets every patch net is written and
    // bounded: the same answers, bit for bit.
    for (const SurfaceCase& c : surface_catalogue()) {
        const BSplineSurface s = catalogue_surface(c, 19);
        PatchTree bare = build_patch_tree(s.grid());
        bare.summaries.clear();
        bare.nets.clear();
        const BoundingBox3D& box = s.patch_tree().box_tree.nodes()[0].box;
        Random rng(23);
        for (int k = 0; k < 12; ++k) {
            const Point3D p{rng.uniform(box.min.x - 1, box.max.x + 1), rng.uniform(box.min.y - 1, box.max.y + 1),
                            rng.uniform(box.min.z - 2, box.max.z + 2)};
            const SurfaceProjection a = project_onto_surface(s.grid(), s.patch_tree(), p, kTol);
            const SurfaceProjection b = project_onto_surface(s.grid(), bare, p, kTol);
            // Exact equality also catches a tie between equally near points that is settled
            // differently once patches are skipped.
            EXPECT_EQ(a.u, b.u) << c.name;
            EXPECT_EQ(a.v, b.v) << c.name;
            EXPECT_EQ(a.distance, b.distance) << c.name;
        }
    }
}

TEST(BSplineSurfaceProjection, PeriodicResultsStayInThePeriod) {
    const SurfaceCase& c = surface_catalogue()[12];  // periodic in both
    const BSplineSurface s = catalogue_surface(c, 5);
    Random rng(9);
    for (int k = 0; k < 20; ++k) {
        const Point3D p = rng.point(6.0);
        const SurfaceProjection r = s.project_point(p, kTol);
        expect_in_domain(s, r.u, r.v);
    }
}

// A result from a surface or query point that is not finite everywhere: its
// parameters lie in the domain, and a distance that is a number is the
// distance to the surface point at those parameters; no result carries a
// finite distance to a NaN point.
void expect_sound(const BSplineSurface& s, Point3D p, const SurfaceProjection& r) {
    expect_in_domain(s, r.u, r.v);
    if (std::isnan(r.distance)) return;
    // If the surface point were NaN, d would be too and EXPECT_NEAR would fail, so a number cannot
    // pass for a place that has no distance.
    const double d = distance(p, s.eval_point(r.u, r.v));
    EXPECT_NEAR(r.distance, d, 1e-12 * (1.0 + d)) << "u = " << r.u << ", v = " << r.v;
}

TEST(BSplineSurfaceProjection, NonFiniteDataEndsPromptly) {
    const BSplineSurface s = catalogue_surface(surface_catalogue()[4], 6);
    std::vector<Point3D> poles(s.poles().begin(), s.poles().end());
    poles[5] = {kNaN, 0, kInf};
    const BSplineSurface t = BSplineSurface::from_parts(s.u_knot_vector(), s.v_knot_vector(), poles, *s.weights());
    const Point3D p{1, 1, 1};
    const SurfaceProjection r = t.project_point(p, kTol);
    expect_sound(t, p, r);
    EXPECT_FALSE(std::isnan(r.distance)) << "the surface is finite near its corners";
    const std::vector<SurfaceProjection> minima = t.extrema(p, kTol);
    EXPECT_FALSE(minima.empty());
    for (const SurfaceProjection& e : minima) expect_sound(t, p, e);
    const SurfaceProjection q = s.project_point({kNaN, 0, 0}, kTol);
    expect_in_domain(s, q.u, q.v);
    EXPECT_FALSE(std::isfinite(q.distance)) << q.distance;
    std::vector<double> weights(*s.weights());
    weights[3] = kInf;
    // Built from the changed poles, so this surface has the NaN pole as well as the infinite
    // weight. Whether it yields a finite distance is left open.
    const BSplineSurface w = BSplineSurface::from_parts(s.u_knot_vector(), s.v_knot_vector(), poles, weights);
    const Point3D o{0, 0, 0};
    expect_sound(w, o, w.project_point(o, kTol));
}

TEST(BSplineSurfaceProjection, BudgetsBoundTheWorkOnAnAdversarialSurface) {
    // From the centre of a sphere every point is equally near.
    const BSplineSurface s = sphere(2.0, {1, -1, 0.5});
    PatchSearchCounters counters;
    const SurfaceProjection r = project_onto_surface(s.grid(), s.patch_tree(), {1, -1, 0.5}, kTol, &counters);
    EXPECT_NEAR(r.distance, 2.0, 1e-12);
    // Without this the limits below would hold trivially for a run that never searched.
    ASSERT_GT(counters.searches, 0u);
    EXPECT_LE(counters.most_splits, 256u);
    EXPECT_LE(counters.most_fallbacks, 8u);
    EXPECT_LE(counters.deepest, 80u);
    // Once a search used up its budget every later one gets 32.
    bool exhausted = false;
    for (std::size_t b : counters.budgets) {
        if (exhausted) {
            EXPECT_EQ(b, 32u);
        }
        // Set after the check, so the search that had 256 is not itself held to 32. most_splits is
        // the maximum of the whole run: if no search reached 256 splits, the flag stays false and
        // the loop demands nothing.
        if (b == 256u && counters.most_splits >= 256u) exhausted = true;
    }
    EXPECT_EQ(counters.budgets.front(), 256u);
}

// ---------------------------------------------------------------- extrema

// Every entry is a local minimum: no sample around it is nearer.
void expect_local_minima(const BSplineSurface& s, Point3D p, const std::vector<SurfaceProjection>& entries) {
    const auto [u0, u1] = s.u_bounds();
    const auto [v0, v1] = s.v_bounds();
    for (const SurfaceProjection& e : entries) {
        const double here = distance(p, s.eval_point(e.u, e.v));
        for (double radius : {1e-5, 1e-4, 1e-3}) {
            for (int k = 0; k < 16; ++k) {
                // Sixteen steps of this angle make a full turn, 16 * 0.392699 = 6.28319.
                const double a = k * 0.39269908169872414;
                double u = e.u + radius * (u1 - u0) * std::cos(a);
                double v = e.v + radius * (v1 - v0) * std::sin(a);
                // Clamping compares an entry on an open boundary only with points of the domain.
                // In a periodic direction a sample may cross the seam, where evaluation wraps
                // around.
                if (!s.is_u_periodic()) u = std::clamp(u, u0, u1);
                if (!s.is_v_periodic()) v = std::clamp(v, v0, v1);
                // Near a smooth minimum the distance grows with the square of the step, so at the
                // smallest radius the rise can be as small as rounding; the slack allows for that.
                EXPECT_GE(distance(p, s.eval_point(u, v)), here - 1e-10)
                    << "entry (" << e.u << ", " << e.v << ") not a local minimum";
            }
        }
    }
}

void expect_ordered(const std::vector<SurfaceProjection>& entries, const SurfaceProjection& closest) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps front() off an empty
    // vector.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().u, closest.u);
    EXPECT_EQ(entries.front().v, closest.v);
    // Starts with entries 1 and 2. The front entry is tied to the projection by its parameters,
    // and its distance is not compared with that of entry 1.
    for (std::size_t i = 2; i < entries.size(); ++i) EXPECT_LE(entries[i - 1].distance, entries[i].distance);
}

TEST(BSplineSurfaceExtrema, SphereJointsAndPolesAreNotMinima) {
    // Periodic around, so that the seam is no domain end; the joints and the
    // seam are tangent-continuous, the two pole rows degenerate.
    const Point3D c{1, -1, 0.5};
    const BSplineSurface s = sphere(2.0, c, true);
    ASSERT_TRUE(near(s.eval_point(0.5, 0.7), sphere(2.0, c).eval_point(0.5, 0.7), 1e-14));
    Random rng(21);
    for (int k = 0; k < 30; ++k) {
        Point3D p = c + *normalized(rng.direction()) * rng.uniform(2.5, 6.0);
        // Along x the foot lies at u = 0, the seam, and along y at u = 1, a joint. The height 0.3
        // keeps it off the equator, the joint at v = 1.
        if (k < 4) p = c + Vector3D{k % 2 == 0 ? 5.0 : 0.0, k % 2 == 0 ? 0.0 : 5.0, 0.3};  // across joints
        const std::vector<SurfaceProjection> e = s.extrema(p, kTol);
        const SurfaceProjection closest = s.project_point(p, kTol);
        expect_ordered(e, closest);
        // From outside, a sphere has one nearest point and no other local minimum. A second entry
        // could come from a smooth joint taken for a kink, or from a pole row taken for an edge.
        EXPECT_EQ(e.size(), 1u) << "query " << k;
        EXPECT_NEAR(e.front().distance, magnitude(p - c) - 2.0, 1e-9);
        expect_local_minima(s, p, e);
    }
}

TEST(BSplineSurfaceExtrema, SingleMinimumIsTheProjection) {
    const BSplineSurface s = square();
    const std::vector<SurfaceProjection> e = s.extrema({0.3, 0.4, 2}, kTol);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.front(), s.project_point({0.3, 0.4, 2}, kTol));
}

TEST(BSplineSurfaceExtrema, RidgesOfARealCreaseKeepTheirMinima) {
    // Two roofs (linear in u, creases at u = 1 and u = 3), seen from high above.
    std::vector<std::vector<Point3D>> poles;
    const double xs[5] = {-2, -1, 0, 1, 2};
    // The ridges at u = 1 and u = 3 are 1 and 1.2 high. Seen from z = 10 they are sqrt(1 + 9 * 9),
    // about 9.06, and sqrt(1 + 8.8 * 8.8), about 8.86, away, so u = 3 comes first. The valley
    // between them is 10 away and no minimum.
    const double zs[5] = {0, 1, 0, 1.2, 0};
    for (int i = 0; i < 5; ++i) poles.push_back({{xs[i], 0, zs[i]}, {xs[i], 1, zs[i]}});
    auto s = BSplineSurface::make(1, 1, poles, {0, 1, 2, 3, 4}, {2, 1, 1, 1, 2}, {0, 1}, {2, 2}, false, false);
    ASSERT_TRUE(s.has_value());
    const Point3D p{0, 0.5, 10};
    const std::vector<SurfaceProjection> e = s->extrema(p, kTol);
    ASSERT_EQ(e.size(), 2u);
    // The distance has a corner at the ridge, so the minimum sits on the knot and u has to equal
    // it exactly.
    EXPECT_EQ(e[0].u, 3.0);
    EXPECT_EQ(e[1].u, 1.0);
    EXPECT_NEAR(e[0].v, 0.5, 1e-9);
    EXPECT_NEAR(e[1].distance, std::sqrt(1 + 81.0), 1e-9);
    expect_local_minima(*s, p, e);
}

class ExtremaCatalogue : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(ExtremaCatalogue, EntriesAreOrderedLocalMinima) {
    const BSplineSurface s = catalogue_surface(GetParam(), 93);
    const BoundingBox3D& box = s.patch_tree().box_tree.nodes()[0].box;
    Random rng(15);
    for (int k = 0; k < 4; ++k) {
        const Point3D p{rng.uniform(box.min.x, box.max.x), rng.uniform(box.min.y, box.max.y),
                        rng.uniform(box.min.z - 1, box.max.z + 1)};
        const std::vector<SurfaceProjection> e = s.extrema(p, kTol);
        expect_ordered(e, s.project_point(p, kTol));
        expect_local_minima(s, p, e);
        for (const SurfaceProjection& x : e) expect_in_domain(s, x.u, x.v);
        // No two entries share a surface point.
        for (std::size_t i = 0; i < e.size(); ++i) {
            for (std::size_t j = i + 1; j < e.size(); ++j) {
                // A seam or a collapsed row reaches one point through different parameters, so
                // entries are told apart in space and not by u and v.
                EXPECT_GT(distance(s.eval_point(e[i].u, e[i].v), s.eval_point(e[j].u, e[j].v)), kTol.confusion);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ExtremaCatalogue, ::testing::ValuesIn(surface_catalogue()), ParamName{});

TEST(BSplineSurfaceExtrema, WavySheetListsSeveralMinimaClosestFirst) {
    // A sheet with two dips, seen from above its middle.
    std::vector<std::vector<Point3D>> poles;
    for (int i = 0; i < 7; ++i) {
        std::vector<Point3D> row;
        for (int j = 0; j < 4; ++j) {
            // Pole rows 1 and 5 pull the sheet down and row 3 pushes it up between them. Row 5
            // ends at -3 + 0.2 = -2.8, so the dips differ in depth and their order is settled.
            const double z = (i == 1 || i == 5) ? -3.0 : (i == 3 ? 1.0 : 0.0);
            row.push_back({double(i), double(j), z + (i == 5 ? 0.2 : 0.0)});
        }
        poles.push_back(row);
    }
    auto s = BSplineSurface::make(3, 3, poles, {0, 1, 2, 3, 4}, {4, 1, 1, 1, 4}, {0, 1}, {4, 4}, false, false);
    ASSERT_TRUE(s.has_value());
    // At z = -6 the query is beneath all poles, the lowest being at -3, and level with the middle
    // of the sheet in x and y, so the deeper dip near row 1 is the nearer one.
    const Point3D p{3, 1.5, -6};
    const std::vector<SurfaceProjection> e = s->extrema(p, kTol);
    expect_ordered(e, s->project_point(p, kTol));
    EXPECT_GE(e.size(), 2u);
    expect_local_minima(*s, p, e);
}

}  // namespace
}  // namespace tavrilon
