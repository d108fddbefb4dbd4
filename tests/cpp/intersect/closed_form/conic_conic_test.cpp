#include <gtest/gtest.h>

#include <cmath>

#include "intersect/closed_form/circle_circle.hpp"
#include "intersect/closed_form/conic_conic.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

using HitsCC = isect::Hits<CurveCurveHit>;

HitList<CurveCurveHit> hits_of(const CurveCurveIntersection& r) { return as<HitsCC>(r).hits; }

// Every hit lies on both curves, at both reported parameters.
template <class A, class B>
void check_hits(const A& a, const B& b, const HitList<CurveCurveHit>& hits) {
    for (const CurveCurveHit& h : hits) {
        EXPECT_TRUE(a.contains(h.point, kTol));
        EXPECT_TRUE(b.contains(h.point, kTol));
        EXPECT_TRUE(near(a.eval_point(h.first), h.point, 1e-7));
        EXPECT_TRUE(near(b.eval_point(h.second), h.point, 1e-7));
    }
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].first, hits[i].first);
}

template <class A, class B>
void check_pair(const A& a, const B& b) {
    const auto r = intersect(a, b, kTol);
    if (const auto* x = std::get_if<HitsCC>(&r)) check_hits(a, b, x->hits);
}

TEST(ConicConic, CircleEllipseFourHitsFromBothReceivers) {
    const Circle3D c = circle(P(1, 2, 3), V(0, 0, 1), 1.5);
    const Ellipse3D e = ellipse(P(1, 2, 3), V(0, 0, 1), V(1, 0, 0), 2.0, 1.0);
    const auto from_circle = hits_of(intersect(c, e, kTol));
    const auto from_ellipse = hits_of(intersect(e, c, kTol));
    ASSERT_EQ(from_circle.size(), 4u);
    ASSERT_EQ(from_ellipse.size(), 4u);
    check_hits(c, e, from_circle);
    check_hits(e, c, from_ellipse);
    // The ellipse receiver's points lie on the ellipse to rounding.
    for (const auto& h : from_ellipse) EXPECT_TRUE(near(e.eval_point(h.first), h.point, 1e-15));
    for (const auto& h : from_circle) EXPECT_EQ(h.multiplicity, 1u);
}

TEST(ConicConic, ExchangedReceiverSwapsAndResorts) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    const Parabola3D p = parabola(P(-3, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.25);
    const auto forward = hits_of(intersect(c, p, kTol));
    const auto backward = hits_of(intersect(p, c, kTol));
    ASSERT_EQ(forward.size(), 4u);
    ASSERT_EQ(backward.size(), 4u);
    check_hits(c, p, forward);
    check_hits(p, c, backward);
    EXPECT_EQ(swapped(CurveCurveIntersection{isect::Hits<CurveCurveHit>{forward}}),
              CurveCurveIntersection{isect::Hits<CurveCurveHit>{backward}});
    // Sorted by the parabola's parameter, which orders them differently.
    EXPECT_NE(forward[0].point, backward[0].point);
    const Hyperbola3D h = hyperbola(P(-4, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    EXPECT_EQ(intersect(h, c, kTol), swapped(intersect(c, h, kTol)));
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(0, 1, 0), 4.0, 1.0);
    EXPECT_EQ(intersect(p, e, kTol), swapped(intersect(e, p, kTol)));
    EXPECT_EQ(intersect(h, p, kTol), swapped(intersect(p, h, kTol)));
}

TEST(ConicConic, ParallelDistinctPlanesAreEmpty) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    EXPECT_EQ(kind_of(intersect(c, ellipse(P(0, 0, 1), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0), kTol)), "empty");
}

TEST(ConicConic, CrossingPlanesMeetOnTheLine) {
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    const Circle3D c = circle(P(0, 0, 0), V(0, 1, 0), 3.0);
    const auto hits = hits_of(intersect(c, e, kTol));
    ASSERT_EQ(hits.size(), 2u);
    check_hits(c, e, hits);
}

TEST(ConicConic, TouchingThePlaneCountsAsTangencyOnlyAlongTheCurve) {
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 2.0, 1.0);
    // Touching the ellipse's plane at (2, 0, 0), where the ellipse runs along y.
    const auto along = hits_of(intersect(circle(P(2, 0, 1), V(1, 0, 0), 1.0), e, kTol));
    ASSERT_EQ(along.size(), 1u);
    EXPECT_EQ(along[0].multiplicity, 2u);
    const auto across = hits_of(intersect(circle(P(2, 0, 1), V(0, 1, 0), 1.0), e, kTol));
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(across[0].multiplicity, 1u);
}

TEST(ConicConic, CoincidenceRules) {
    const Circle3D c = circle(P(1, 1, 1), V(0, 0, 1), 2.0);
    const Ellipse3D round = Ellipse3D::from_frame(c.frame(), 2.0, 2.0).value();
    EXPECT_EQ(kind_of(intersect(c, round, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(round, circle(P(1, 1, 1), V(0, 0, -1), 2.0), kTol)), "coincident");
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    EXPECT_EQ(kind_of(intersect(e, ellipse(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 3.0, 1.0), kTol)), "coincident");
    // Parabolas opening opposite ways touch at the common apex.
    const Parabola3D p = parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0);
    const Parabola3D q = parabola(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 1.0);
    EXPECT_EQ(kind_of(intersect(p, p, kTol)), "coincident");
    const auto apex = hits_of(intersect(p, q, kTol));
    ASSERT_EQ(apex.size(), 1u);
    EXPECT_NEAR(apex[0].first, 0.0, 1e-7);
    EXPECT_NEAR(apex[0].second, 0.0, 1e-7);
    EXPECT_GE(apex[0].multiplicity, 2u);
    EXPECT_TRUE(near(apex[0].point, P(0, 0, 0), 1e-7));
    // A hyperbola and its other branch.
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 2.0);
    EXPECT_EQ(kind_of(intersect(h, h, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(h, hyperbola(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 1.0, 2.0), kTol)), "empty");
}

TEST(ConicConic, OtherBranchPointsAreNoHits) {
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    // A circle around the centre crosses both branches: only two hits.
    const auto hits = hits_of(intersect(circle(P(0, 0, 0), V(0, 0, 1), 2.0), h, kTol));
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& x : hits) EXPECT_GT(x.point.x, 0.0);
}

TEST(ConicConic, SeamSnap) {
    const double r = 2.0;
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), r);
    const double u = 0.3 * kConf / r;
    // An ellipse through the circle point just below angle 2π, crossing there.
    const Point3D p = c.eval_point(-u);
    const Ellipse3D e = ellipse(p + V(1, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 0.5);
    const auto hits = hits_of(intersect(c, e, kTol));
    ASSERT_GE(hits.size(), 1u);
    EXPECT_EQ(hits[0].first, 0.0);
}

TEST(ConicConicOracle, RandomCoplanarPairsLieOnBoth) {
    Random rng(107);
    for (int i = 0; i < 200; ++i) {
        const Vector3D n = rng.direction();
        const Frame3D f1 = Frame3D::make(rng.point(1.0), n, rng.direction()).value();
        const Point3D o2 = f1.origin + rng.uniform(-1, 1) * f1.x_direction + rng.uniform(-1, 1) * f1.y_direction;
        const Vector3D x2 = std::cos(rng.uniform(0, 6)) * f1.x_direction + std::sin(rng.uniform(0, 6)) * f1.y_direction;
        const Frame3D f2 = Frame3D::make(o2, n, x2).value();
        const Circle3D c = Circle3D::from_frame(f1, rng.uniform(0.5, 2.0)).value();
        const Ellipse3D e = Ellipse3D::from_frame(f2, rng.uniform(1.0, 3.0), rng.uniform(0.3, 1.0)).value();
        const Parabola3D p = Parabola3D::from_frame(f2, rng.uniform(0.2, 1.0)).value();
        const Hyperbola3D h = Hyperbola3D::from_frame(f2, rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0)).value();
        check_pair(c, e);
        check_pair(e, c);
        check_pair(p, c);
        check_pair(h, c);
        check_pair(e, h);
        check_pair(p, h);
        // Circle with ellipse: the count matches a sign-change scan along the circle.
        int changes = 0;
        double prev = 0.0;
        for (int k = 0; k <= 20000; ++k) {
            const Vector3D w = c.eval_point(kTwoPi * k / 20000) - f2.origin;
            const double u = dot(w, f2.x_direction) / e.major_radius();
            const double v = dot(w, f2.y_direction) / e.minor_radius();
            const double g = u * u + v * v - 1.0;
            if (k > 0 && (prev < 0.0) != (g < 0.0)) ++changes;
            prev = g;
        }
        const auto r = intersect(c, e, kTol);
        int simple = 0;
        if (const auto* x = std::get_if<HitsCC>(&r)) {
            for (const auto& hit : x->hits) simple += hit.multiplicity == 1;
        }
        EXPECT_EQ(simple, changes) << i;
    }
}

TEST(CircleCircle, FiveKinds) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 1, 0), 1.0), kTol)), "not_analytic");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 1), V(0, 0, 1), 1.0), kTol)), "empty");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, -1), 1.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, 1), 2.0), kTol)), "empty");
    const auto two = as<isect::Points<Point3D>>(intersect(a, circle(P(1, 0, 0), V(0, 0, 1), 1.0), kTol));
    EXPECT_TRUE(near(two.first, P(0.5, std::sqrt(0.75), 0), 1e-12));
    EXPECT_TRUE(near(two.second, P(0.5, -std::sqrt(0.75), 0), 1e-12));
}

// Circles far below 1: their squares would sink below the normal range, where a
// real gap between the centres reads as 0 and two crossing circles as one.
TEST(CircleCircle, TinyCirclesKeepTheirGaps) {
    const Tolerance exact{0.0, 1e-12, 1e-9};
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1e-200);
    const auto two = as<isect::Points<Point3D>>(intersect(a, circle(P(1e-200, 0, 0), V(0, 0, 1), 1e-200), exact));
    EXPECT_TRUE(near(two.first, P(0.5e-200, std::sqrt(0.75) * 1e-200, 0), 1e-214));
    EXPECT_TRUE(near(two.second, P(0.5e-200, -std::sqrt(0.75) * 1e-200, 0), 1e-214));
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, 1), 2e-200), exact)), "empty");
    EXPECT_EQ(kind_of(intersect(a, circle(P(0, 0, 0), V(0, 0, -1), 1e-200), exact)), "coincident");
}

TEST(CircleCircle, TangencyBand) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    for (double extra : {0.0, 0.5 * kConf}) {
        const auto t = as<isect::Tangent<Point3D>>(intersect(a, circle(P(2 + extra, 0, 0), V(0, 0, 1), 1.0), kTol));
        EXPECT_TRUE(near(t.hit, P(1 + extra / 2, 0, 0), 1e-12));
    }
    EXPECT_EQ(kind_of(intersect(a, circle(P(2 + 2 * kConf, 0, 0), V(0, 0, 1), 1.0), kTol)), "empty");
    // Touching from inside.
    const auto inside = as<isect::Tangent<Point3D>>(intersect(circle(P(0, 0, 0), V(0, 0, 1), 2.0), circle(P(1, 0, 0), V(0, 0, 1), 1.0), kTol));
    EXPECT_TRUE(near(inside.hit, P(2, 0, 0), 1e-12));
    // A circle of radius 0 on another circle.
    const auto point = as<isect::Tangent<Point3D>>(intersect(a, circle(P(0, 1, 0), V(0, 0, 1), 0.0), kTol));
    EXPECT_TRUE(near(point.hit, P(0, 1, 0), 1e-12));
}

TEST(CircleCircle, ExchangeSwapsThePoints) {
    const Circle3D a = circle(P(0, 0, 0), V(0, 0, 1), 1.0);
    const Circle3D b = circle(P(1, 0.5, 0), V(0, 0, 1), 1.2);
    const auto ab = as<isect::Points<Point3D>>(intersect(a, b, kTol));
    const auto ba = as<isect::Points<Point3D>>(intersect(b, a, kTol));
    EXPECT_TRUE(near(ab.first, ba.second, 1e-12));
    EXPECT_TRUE(near(ab.second, ba.first, 1e-12));
    for (const Point3D p : {ab.first, ab.second}) {
        EXPECT_TRUE(a.contains(p, kTol));
        EXPECT_TRUE(b.contains(p, kTol));
    }
    // The first point is on the left of the centre line, seen from +z.
    EXPECT_GT(cross(b.center() - a.center(), ab.first - a.center()).z, 0.0);
}

}  // namespace
}  // namespace tavrilon::itest
