// Numeric curve–surface intersection of analytic curves (searched on their
// exact B-spline images, unbounded ones over the window that holds every
// hit): crossings far out, tangent contacts and contact runs reported once,
// merging within √confusion, and the parameter range of trimmed and closed
// curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "intersect/numeric/curve_surface.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

std::vector<CurveSurfaceHit> hits(const CurveArg& c, const Surface& s, const Tolerance& tol = kTol) {
    return intersect_curve_surface(c, s, tol).hits();
}

// Every hit's point is the curve's at its parameter and lies on the surface
// at its (u, v) within confusion; the hits are ordered by curve parameter and
// no two lie within √confusion of each other.
void expect_on_both(const CurveArg& c, const Surface& s, const std::vector<CurveSurfaceHit>& found) {
    for (const CurveSurfaceHit& h : found) {
        EXPECT_TRUE(near(h.point, c.eval_point(h.t), 0.0));
        EXPECT_LE(distance(h.point, s.eval_point(h.u, h.v)), kConf) << "at t = " << h.t;
    }
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.t < y.t; }));
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (std::size_t j = i + 1; j < found.size(); ++j) {
            EXPECT_GT(distance(found[i].point, found[j].point), std::sqrt(kConf));
        }
    }
}

// Sign changes of the signed distance over dense samples of [lo, hi].
template <class S>
int sign_changes(const CurveArg& c, const S& s, double lo, double hi, int n = 4000) {
    int count = 0;
    double prev = signed_distance(s, c.eval_point(lo));
    for (int i = 1; i <= n; ++i) {
        const double d = signed_distance(s, c.eval_point(lo + (hi - lo) * i / n));
        if ((d < 0.0) != (prev < 0.0)) ++count;
        prev = d;
    }
    return count;
}

TEST(CurveSurfaceTest, LineCrossingAPlaneOnce) {
    const Plane p = plane(P(2, 0, 0), V(1, 0, 0.5));
    const CurveArg l = whole(line(P(1, 2, 3), V(1, 1, 1)));
    const std::vector<CurveSurfaceHit> h = hits(l, p);
    ASSERT_EQ(h.size(), 1u);
    expect_on_both(l, p, h);
    EXPECT_NEAR(signed_distance(p, h[0].point), 0.0, 1e-12);
    const SurfaceProjection q = p.project_point(h[0].point, kTol);
    EXPECT_NEAR(h[0].u, q.u, 1e-9);
    EXPECT_NEAR(h[0].v, q.v, 1e-9);
}

TEST(CurveSurfaceTest, CircleCrossingASphereTwiceInAngleOrder) {
    const Sphere s = sphere(P(2, 0, 0), 1.0);
    const CurveArg c = whole(circle(P(0, 0, 0), V(0, 0, 1), 2.0));
    const std::vector<CurveSurfaceHit> h = hits(c, s);
    ASSERT_EQ(h.size(), 2u);
    expect_on_both(c, s, h);
    EXPECT_NEAR(h[0].t, std::acos(7.0 / 8.0), 1e-9);
    EXPECT_NEAR(h[1].t, kTwoPi - std::acos(7.0 / 8.0), 1e-9);
}

TEST(CurveSurfaceTest, FarCurvesMissAndUnboundedCurvesAreSearchedWhereTheyCross) {
    EXPECT_TRUE(hits(whole(circle(P(0, 0, 5), V(0, 0, 1), 2.0)), sphere(P(0, 0, 0), 1.0)).empty());
    EXPECT_TRUE(hits(whole(line(P(0, 0, 1), V(1, 0, 0))), plane(P(0, 0, 0), V(0, 0, 1))).empty());
    // The window of a parabola against a plane reaches every root of the
    // plane's equation along it, here t = ±20.
    const CurveArg par = whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.25));  // (t², t, 0)
    const Plane far_plane = plane(P(400, 0, 0), V(1, 0, 0));
    const std::vector<CurveSurfaceHit> far_hits = hits(par, far_plane);
    ASSERT_EQ(far_hits.size(), 2u);
    expect_on_both(par, far_plane, far_hits);
    for (const CurveSurfaceHit& x : far_hits) EXPECT_NEAR(std::abs(x.t), 20.0, 1e-9);
    const std::vector<CurveSurfaceHit> near_hits = hits(par, plane(P(49, 0, 0), V(1, 0, 0)));
    ASSERT_EQ(near_hits.size(), 2u);
    EXPECT_NEAR(near_hits[0].t, -7.0, 1e-9);
    EXPECT_NEAR(near_hits[1].t, 7.0, 1e-9);
}

TEST(CurveSurfaceTest, TangentContactIsOneHit) {
    // A circle standing on a plane touches it at one point.
    const Plane p = plane(P(0, 0, 0), V(0, 0, 1));
    const CurveArg c = whole(circle(P(0.3, -0.2, 1.5), V(0, 1, 0), 1.5));
    const std::vector<CurveSurfaceHit> h = hits(c, p);
    ASSERT_EQ(h.size(), 1u);
    expect_on_both(c, p, h);
    EXPECT_TRUE(near(h[0].point, P(0.3, -0.2, 0.0), 1e-3));

    // A line grazing a sphere.
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    const CurveArg l = whole(line(P(-3, 0, 2), V(1, 0, 0)));
    const std::vector<CurveSurfaceHit> g = hits(l, s);
    ASSERT_EQ(g.size(), 1u);
    expect_on_both(l, s, g);
    EXPECT_NEAR(g[0].t, 3.0, 1e-3);
}

TEST(CurveSurfaceTest, CloseCrossingsMergeAndACurveOnTheSurfaceIsOneContactRun) {
    // A chord of about 2.8e-4, shorter than √confusion: one hit.
    const Sphere s = sphere(P(0, 0, 0), 1.0);
    const CurveArg l = whole(line(P(-2, 0, 1.0 - 1e-8), V(1, 0, 0)));
    const std::vector<CurveSurfaceHit> h = hits(l, s);
    ASSERT_EQ(h.size(), 1u);
    expect_on_both(l, s, h);

    // A great circle of the sphere lies on it: one contact run, one hit.
    const CurveArg great = whole(circle(P(0, 0, 0), V(0.3, 0.4, 1), 1.0));
    const std::vector<CurveSurfaceHit> run = hits(great, s);
    ASSERT_EQ(run.size(), 1u);
    expect_on_both(great, s, run);
}

TEST(CurveSurfaceTest, CrossingsAtTheEndsOfATrimmedRange) {
    const Plane yz = plane(P(0, 0, 0), V(1, 0, 0));
    const CurveArg seg = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    std::vector<CurveSurfaceHit> h = hits(seg, yz);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].t, 0.0, 1e-12);
    expect_on_both(seg, yz, h);

    const CurveArg quarter = trimmed(circle(P(0, 0, 0), V(0, 0, 1), 1.0), 0.0, kPi / 2);
    h = hits(quarter, yz);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].t, kPi / 2, 1e-9);
    expect_on_both(quarter, yz, h);

    // A seam-crossing arc of a circle starting on the plane.
    const CurveArg arc = trimmed(circle(P(0, 0, 0), V(0, 0, 1), 1.0), kPi / 2, 2.0);
    h = hits(arc, yz);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NEAR(h[0].t, kPi / 2, 1e-9);
}

// Newton from a seed near an end may run to a crossing beyond it: such hits
// belong to the basis, not to the trimmed curve.
TEST(CurveSurfaceTest, HitsBeyondATrimmedRangeAreDropped) {
    const CurveArg seg = trimmed(line(P(0, 0, 0), V(1, 0, 0)), 0.0, 1.0);
    EXPECT_TRUE(hits(seg, plane(P(5, 0, 0), V(1, 0, 0))).empty());
    EXPECT_TRUE(hits(seg, plane(P(1.001, 0, 0), V(1, 0, 0))).empty());
    EXPECT_TRUE(hits(seg, sphere(P(3, 0, 0), 1.0)).empty());
    const CurveArg arc = trimmed(circle(P(0, 0, 0), V(0, 0, 1), 1.0), 0.0, 1.0);
    EXPECT_TRUE(hits(arc, plane(P(0, 0, 0), V(1, 0, 0))).empty());
    // An open B-spline clamps its evaluation: nothing past its end either.
    const CurveArg spline = whole(bspline(1, {P(0, 0, 0), P(1, 0, 0)}, {0, 0, 1, 1}));
    EXPECT_TRUE(hits(spline, plane(P(2, 0, 0), V(1, 0.3, 0))).empty());
}

TEST(CurveSurfaceTest, ClosedCurvesReportParametersWithinTheirPeriod) {
    const CurveArg c = whole(circle(P(0, 0, 0), V(0, 0, 1), 1.0));
    const Plane xz = plane(P(0, 0, 0), V(0, 1, 0));
    const std::vector<CurveSurfaceHit> h = hits(c, xz);
    ASSERT_EQ(h.size(), 2u);
    expect_on_both(c, xz, h);
    for (const CurveSurfaceHit& x : h) {
        EXPECT_GE(x.t, 0.0);
        EXPECT_LT(x.t, kTwoPi);
    }
    EXPECT_NEAR(h[0].t, 0.0, 1e-9);
    EXPECT_NEAR(h[1].t, kPi, 1e-9);
}

// Curves weaving through surfaces: as many hits as the signed distance has
// sign changes over dense samples.
TEST(CurveSurfaceTest, SplinesAndConicsThroughQuadricsAndTori) {
    const BSplineCurve3D weave = bspline(
        3, {P(-3, -1, 2), P(-2, 0, -2), P(-1, 1, 2), P(0, 0, -2), P(1, -1, 2), P(2, 0, -2), P(3, 1, 2)},
        clamped_uniform(7, 3), std::vector<double>{1, 1.2, 0.8, 1, 1.3, 0.9, 1});
    const CurveArg w = whole(weave);
    const Plane ground = plane(P(0, 0, 0.1), V(0.05, 0.02, 1));
    const Sphere ball = sphere(P(0, 0, 0), 2.2);
    const Cylinder tube = cylinder(P(0, 0, 0), V(0, 0.1, 1), 1.7);
    const Torus ring = torus(P(0, 0, 0), V(0, 0, 1), 2.0, 0.6);

    const auto check = [&](const CurveArg& c, const auto& s, double lo, double hi) {
        const int expected = sign_changes(c, s, lo, hi);
        const std::vector<CurveSurfaceHit> h = hits(c, Surface(s));
        EXPECT_EQ(static_cast<int>(h.size()), expected);
        expect_on_both(c, Surface(s), h);
        return expected;
    };
    EXPECT_GE(check(w, ground, 0.0, 1.0), 4);
    EXPECT_GE(check(w, ball, 0.0, 1.0), 2);
    EXPECT_GE(check(w, tube, 0.0, 1.0), 2);
    check(w, ring, 0.0, 1.0);
    const CurveArg e = whole(ellipse(P(0, 0, 0.2), V(0.1, 0, 1), V(1, 0, 0), 3.0, 1.0));
    EXPECT_EQ(check(e, ring, 0.0, kTwoPi), 8);
    // Through the tube four times.
    const CurveArg l = whole(line(P(-3, 0.3, 0.2), V(1, 0.05, 0.02)));
    EXPECT_EQ(check(l, ring, -10.0, 10.0), 4);
}

}  // namespace
}  // namespace tavrilon::itest
