// Two conics other than two circles: hits on both curves at both parameters,
// exchange of the receiver, planes that cross or are parallel, coincidence,
// branches and the seam; then seeded random configurations of every kind
// pair, checked against oracles the solver cannot fool: each hit lies on both
// conics at both reported parameters, and wherever the closed conic of a pair
// crosses the other (found by a sign-change scan of the other's implicit
// function in a shared plane, or of the distance from its plane otherwise,
// and confirmed by the other's point test) a hit is reported there.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "intersect/closed_form/conic_conic.hpp"
#include "intersect_support.hpp"
#include "sample_source.hpp"
#include "test_support.hpp"

namespace tavrilon::itest {
namespace {

using HitsCC = intersection::Hits<CurveCurveHit>;

// For tests where hits are the only acceptable kind. The random tests look into the variant
// themselves, since an empty or coincident answer is allowed there.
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
    // Equal neighbours are allowed, because two hits may share a parameter. Starting at 1 lets a
    // list of no or one hit pass.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].first, hits[i].first);
}

// Checks only the hits that were reported. A result of another kind passes silently, so missed
// intersections have to be caught elsewhere, as the scan in the random test does for circle and
// ellipse.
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
    // The circle's radius 1.5 lies between the semi-axes 1 and 2 around the same centre, so the
    // curves cross once in each quadrant.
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
    // The parabola is y² = x + 3. Put into x² + y² = 4 it gives x ≈ 0.618 and x ≈ -1.618, each
    // with two values of y, so four hits.
    ASSERT_EQ(forward.size(), 4u);
    ASSERT_EQ(backward.size(), 4u);
    check_hits(c, p, forward);
    check_hits(p, c, backward);
    // This is an exact comparison without tolerance: exchanging the arguments must give the very
    // numbers that swapping and re-sorting the first answer gives.
    EXPECT_EQ(swapped(CurveCurveIntersection{intersection::Hits<CurveCurveHit>{forward}}),
              CurveCurveIntersection{intersection::Hits<CurveCurveHit>{backward}});
    // Sorted by the parabola's parameter, which orders them differently.
    EXPECT_NE(forward[0].point, backward[0].point);
    const Hyperbola3D h = hyperbola(P(-4, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    EXPECT_EQ(intersect(h, c, kTol), swapped(intersect(c, h, kTol)));
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(0, 1, 0), 4.0, 1.0);
    EXPECT_EQ(intersect(p, e, kTol), swapped(intersect(e, p, kTol)));
    // These two share the vertex (-3, 0, 0) and open the same way, so the exchange is also tested
    // on a pair that touches.
    EXPECT_EQ(intersect(h, p, kTol), swapped(intersect(p, h, kTol)));
}

TEST(ConicConic, ParallelDistinctPlanesAreEmpty) {
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), 2.0);
    // Seen along z, the two curves would cross four times. Only the distance of 1 between their
    // planes makes the answer empty.
    EXPECT_EQ(kind_of(intersect(c, ellipse(P(0, 0, 1), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0), kTol)), "empty");
}

TEST(ConicConic, CrossingPlanesMeetOnTheLine) {
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    const Circle3D c = circle(P(0, 0, 0), V(0, 1, 0), 3.0);
    const auto hits = hits_of(intersect(c, e, kTol));
    // The planes y = 0 and z = 0 share the x axis, and both curves cross it at x = ±3.
    ASSERT_EQ(hits.size(), 2u);
    check_hits(c, e, hits);
}

TEST(ConicConic, TouchingThePlaneCountsAsTangencyOnlyAlongTheCurve) {
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 2.0, 1.0);
    // Touching the ellipse's plane at (2, 0, 0), where the ellipse runs along y.
    const auto along = hits_of(intersect(circle(P(2, 0, 1), V(1, 0, 0), 1.0), e, kTol));
    ASSERT_EQ(along.size(), 1u);
    // The circle stands in the plane x = 2 and runs along y at its lowest point, the same
    // direction as the ellipse there, so the hit counts double.
    EXPECT_EQ(along[0].multiplicity, 2u);
    const auto across = hits_of(intersect(circle(P(2, 0, 1), V(0, 1, 0), 1.0), e, kTol));
    ASSERT_EQ(across.size(), 1u);
    // Turned into the plane y = 0, the circle still only touches the ellipse's plane, but it runs
    // along x and so crosses the ellipse's direction. That is a simple hit.
    EXPECT_EQ(across[0].multiplicity, 1u);
}

TEST(ConicConic, CoincidenceRules) {
    const Circle3D c = circle(P(1, 1, 1), V(0, 0, 1), 2.0);
    // An ellipse with equal radii is the same point set as the circle. Coincidence has to be found
    // by shape, even across different curve types.
    const Ellipse3D round = Ellipse3D::from_frame(c.frame(), 2.0, 2.0).value();
    EXPECT_EQ(kind_of(intersect(c, round, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(round, circle(P(1, 1, 1), V(0, 0, -1), 2.0), kTol)), "coincident");
    const Ellipse3D e = ellipse(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 3.0, 1.0);
    // Half a turn maps an ellipse onto itself, so the opposite x direction changes the parameters
    // but not the curve.
    EXPECT_EQ(kind_of(intersect(e, ellipse(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 3.0, 1.0), kTol)), "coincident");
    // Parabolas opening opposite ways touch at the common apex.
    const Parabola3D p = parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0);
    const Parabola3D q = parabola(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 1.0);
    EXPECT_EQ(kind_of(intersect(p, p, kTol)), "coincident");
    // y² = 4x and y² = -4x agree only at x = 0, where the root is double. The multiplicity is
    // therefore at least 2, and the position is held to 1e-7 only.
    const auto apex = hits_of(intersect(p, q, kTol));
    ASSERT_EQ(apex.size(), 1u);
    EXPECT_NEAR(apex[0].first, 0.0, 1e-7);
    EXPECT_NEAR(apex[0].second, 0.0, 1e-7);
    EXPECT_GE(apex[0].multiplicity, 2u);
    EXPECT_TRUE(near(apex[0].point, P(0, 0, 0), 1e-7));
    // A hyperbola and its other branch.
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 2.0);
    EXPECT_EQ(kind_of(intersect(h, h, kTol)), "coincident");
    // Both branches satisfy the same implicit equation, but they have no point in common, so equal
    // equations must not be taken for coincidence.
    EXPECT_EQ(kind_of(intersect(h, hyperbola(P(0, 0, 0), V(0, 0, 1), V(-1, 0, 0), 1.0, 2.0), kTol)), "empty");
}

TEST(ConicConic, OtherBranchPointsAreNoHits) {
    const Hyperbola3D h = hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0);
    // A circle around the centre crosses both branches: only two hits.
    const auto hits = hits_of(intersect(circle(P(0, 0, 0), V(0, 0, 1), 2.0), h, kTol));
    // x² + y² = 4 and x² - y² = 1 give x² = 2.5, which is four points in all. The two at x ≈ -1.58
    // belong to the other branch and must be dropped.
    ASSERT_EQ(hits.size(), 2u);
    for (const auto& x : hits) EXPECT_GT(x.point.x, 0.0);
}

TEST(ConicConic, SeamSnap) {
    const double r = 2.0;
    const Circle3D c = circle(P(0, 0, 0), V(0, 0, 1), r);
    // The arc from the seam is r·u = 0.3 confusion, too short to be told apart from the start of
    // the circle.
    const double u = 0.3 * kConf / r;
    // An ellipse through the circle point just below angle 2π, crossing there.
    const Point3D p = c.eval_point(-u);
    const Ellipse3D e = ellipse(p + V(1, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 0.5);
    const auto hits = hits_of(intersect(c, e, kTol));
    ASSERT_GE(hits.size(), 1u);
    // The value must be exactly 0. Without the snap the same point would carry a parameter just
    // under 2π and sort to the end of the list.
    EXPECT_EQ(hits[0].first, 0.0);
}

TEST(ConicConicOracle, RandomCoplanarPairsLieOnBoth) {
    Random rng(107);
    for (int i = 0; i < 200; ++i) {
        const Vector3D n = rng.direction();
        const Frame3D f1 = Frame3D::make(rng.point(1.0), n, rng.direction()).value();
        // Moving the origin only along the first frame's in-plane axes, and reusing the normal n
        // below, keeps each pair coplanar.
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
        // Sample 20000 is the starting point again, so the last interval closes the circle. At k =
        // 0 there is no previous value, hence the k > 0 test before comparing signs.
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
            // Only simple hits are counted, because a tangency leaves the sign of g unchanged and
            // the scan cannot see it.
            for (const auto& hit : x->hits) simple += hit.multiplicity == 1;
        }
        EXPECT_EQ(simple, changes) << i;
    }
}

}  // namespace
}  // namespace tavrilon::itest

namespace tavrilon {
namespace {

using testing_support::SampleSource;

// Unqualified names here do not reach into the nested itest namespace above, so this half has its
// own constant, and its own check_pair that takes a name.
constexpr double kTwoPi = 6.283185307179586;

// Closed conics can be sampled completely over parameters 0 to 2π. The open ones cannot, so
// check_pair scans along a curve only if this is true for it.
template <class C>
constexpr bool is_closed = std::is_same_v<C, Circle3D> || std::is_same_v<C, Ellipse3D>;

// The conic's implicit function at p, in its own frame: zero on it.
template <class C>
double implicit(const C& c, Point3D p) {
    // Any offset along the frame's normal is ignored, so the value tells something only about
    // points in the conic's plane. The scan uses it for coplanar pairs alone.
    const Frame3D& f = c.frame();
    const double u = dot(p - f.origin, f.x_direction);
    const double v = dot(p - f.origin, f.y_direction);
    if constexpr (std::is_same_v<C, Circle3D>) {
        return (u * u + v * v) / (c.radius() * c.radius()) - 1.0;
    } else if constexpr (std::is_same_v<C, Ellipse3D>) {
        return (u / c.major_radius()) * (u / c.major_radius()) + (v / c.minor_radius()) * (v / c.minor_radius()) - 1.0;
    } else if constexpr (std::is_same_v<C, Hyperbola3D>) {
        // This is zero on both branches, so a sign change may belong to the branch that is not
        // part of the curve. The point test in expect_crossings_hit sorts those out.
        return (u / c.major_radius()) * (u / c.major_radius()) - (v / c.minor_radius()) * (v / c.minor_radius()) - 1.0;
    } else {
        // Unlike the others, this is not divided by a length, so its size grows with the curve.
        // That does no harm because the scan uses only its sign.
        return v * v - 4.0 * c.focal() * u;
    }
}

// The leading 1 keeps the allowance from vanishing near the origin. At (1, 2, 3) the result is 7,
// so 1e-6 becomes 7e-6.
double scale_of(Point3D p) { return 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

// Each hit on both curves at its parameters, sorted by the first.
template <class A, class B>
void expect_hits_on_both(const A& a, const B& b, const HitList<CurveCurveHit>& hits) {
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const CurveCurveHit& h = hits[i];
        const double allowed = 1e-6 * scale_of(h.point);
        EXPECT_LE(distance(a.eval_point(h.first), h.point), allowed) << "hit " << i << " off the first curve";
        EXPECT_LE(distance(b.eval_point(h.second), h.point), allowed) << "hit " << i << " off the second curve";
        EXPECT_GE(h.multiplicity, 1u);
        if (i > 0) {
            EXPECT_LE(hits[i - 1].first, h.first) << "hits out of order";
        }
    }
}

// Where closed `c` crosses `other` (a sign change of g along c, refined by
// bisection and confirmed by other's point test), a hit must lie.
template <class C, class O, class G>
void expect_crossings_hit(const C& c, const O& other, G&& g, const HitList<CurveCurveHit>& hits) {
    // The solver runs with the full default tolerance, while the scan demands a hit only where the
    // point passes at half of it. A borderline point, which rounding could push either way,
    // therefore cannot fail the test.
    Tolerance half{};
    half.confusion *= 0.5;
    // Steps of half a degree. Two crossings inside one step cancel out and go unnoticed, so the
    // scan can show that a hit is missing but not that one is surplus.
    constexpr int kSamples = 720;
    double previous = g(c.eval_point(0.0));
    for (int k = 1; k <= kSamples; ++k) {
        double lo = kTwoPi * (k - 1) / kSamples;
        double hi = kTwoPi * k / kSamples;
        const double current = g(c.eval_point(hi));
        const bool change = (previous < 0.0) != (current < 0.0);
        // Saved before previous moves on, which must happen ahead of the continue so that the next
        // interval starts from the right value.
        const double at_lo = previous;
        previous = current;
        if (!change) continue;
        // lo keeps the sign the interval began with, and hi keeps the other. Sixty halvings shrink
        // 0.0087 radians below the spacing of doubles, so lo ends right at the crossing.
        for (int step = 0; step < 60; ++step) {
            const double mid = 0.5 * (lo + hi);
            if ((g(c.eval_point(mid)) < 0.0) == (at_lo < 0.0)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        const Point3D p = c.eval_point(lo);
        // A zero of g need not be on the other curve: it may be a point of its plane away from the
        // curve, or one on the second branch of a hyperbola.
        if (!other.contains(p, half)) continue;
        bool found = false;
        for (const CurveCurveHit& h : hits) found = found || distance(h.point, p) <= 1e-6 * scale_of(p);
        EXPECT_TRUE(found) << "no hit at the crossing near parameter " << lo << " of the closed conic";
    }
}

// Runs both oracles on one pair: reported hits must lie on both curves, and crossings found by
// scanning must have been reported.
template <class A, class B>
void check_pair(const A& a, const B& b, const std::string& name) {
    SCOPED_TRACE(name);
    const CurveCurveIntersection r = intersect(a, b, Tolerance{});
    // Coincident curves share infinitely many points, so there are no separate hits to compare.
    if (std::holds_alternative<intersection::Coincident>(r)) return;
    HitList<CurveCurveHit> hits;
    // For any other kind the list stays empty and the scan still runs, so a wrong empty answer
    // fails as soon as a crossing is found.
    if (const auto* h = std::get_if<intersection::Hits<CurveCurveHit>>(&r)) hits = h->hits;
    expect_hits_on_both(a, b, hits);
    const auto scan = [&hits](const auto& closed, const auto& other) {
        const Frame3D& f = other.frame();
        const Frame3D& g = closed.frame();
        const bool parallel = magnitude(cross(f.z_direction, g.z_direction)) <= 1e-9;
        if (!parallel) {
            // With crossing planes, the signed distance from the other's plane changes sign
            // exactly where the closed curve passes through it, and common points can lie only
            // there.
            expect_crossings_hit(closed, other, [&f](Point3D p) { return dot(p - f.origin, f.z_direction); }, hits);
        } else if (std::fabs(dot(g.origin - f.origin, f.z_direction)) <= 1e-9) {
            expect_crossings_hit(closed, other, [&other](Point3D p) { return implicit(other, p); }, hits);
        }
    };
    // When both are closed only the first is scanned. Swapping the arguments scans the other one,
    // and a pair of open conics gets just the check of its hits.
    if constexpr (is_closed<A>) {
        scan(a, b);
    } else if constexpr (is_closed<B>) {
        scan(b, a);
    }
}

// The implicit functions vanish on their curves.
TEST(ConicPairsOracle, ImplicitFunctionsVanishOnTheirCurves) {
    const Frame3D f = *Frame3D::make({1, 2, 3}, {0.2, 0.3, 1.0}, {1, -1, 0.5});
    const Circle3D c = *Circle3D::from_frame(f, 1.5);
    const Ellipse3D e = *Ellipse3D::from_frame(f, 2.0, 0.5);
    const Parabola3D p = *Parabola3D::from_frame(f, 0.7);
    const Hyperbola3D h = *Hyperbola3D::from_frame(f, 1.2, 0.4);
    for (double t : {-1.3, 0.0, 0.4, 2.5}) {
        EXPECT_NEAR(implicit(c, c.eval_point(t)), 0.0, 1e-14);
        EXPECT_NEAR(implicit(e, e.eval_point(t)), 0.0, 1e-14);
        EXPECT_NEAR(implicit(p, p.eval_point(t)), 0.0, 1e-13);
        EXPECT_NEAR(implicit(h, h.eval_point(t)), 0.0, 1e-13);
    }
}

// Circles against conics on one frame (shared plane every third case,
// shared centre every fourth), and an ellipse shifted in that plane against
// the open conics.
TEST(ConicPairsOracle, RandomConfigurations) {
    SampleSource source(6060);
    int pairs = 0;
    for (int i = 0; i < 300; ++i) {
        const Point3D c0 = source.point(2.0);
        const Vector3D n = source.vector(1.0);
        const Vector3D offset = source.vector(1.0);
        // The centre is shared when i is a multiple of 4. Otherwise the offset is a free vector in
        // space, so it generally also leaves the plane of the other conics.
        const auto circle = Circle3D::make(c0 + (i % 4 == 0 ? Vector3D{0, 0, 0} : 0.3 * offset), n,
                                           source.uniform(0.2, 3.0));
        const Vector3D other_normal = source.vector(1.0);
        // Reusing n makes the planes parallel. They are sure to coincide only when the centre is
        // shared too, which happens at multiples of 12 such as 0, 12 and 24.
        const auto frame = Frame3D::make(c0, i % 3 == 0 ? n : other_normal, source.vector(1.0));
        const double major = source.uniform(0.3, 3.0);
        const double minor = major * source.uniform(0.05, 1.0);
        const double focal = source.uniform(0.1, 2.0);
        const Vector3D shift_hint = source.vector(1.0);
        // All random numbers of a case are drawn before this point, so skipping one does not
        // change the cases that follow it.
        if (!circle || !frame) continue;
        const auto ellipse = Ellipse3D::from_frame(*frame, major, minor);
        const auto parabola = Parabola3D::from_frame(*frame, focal);
        const auto hyperbola = Hyperbola3D::from_frame(*frame, major, minor);
        // Same normal and a shift along x keep this frame in the plane of the first one, while the
        // hint turns its axes.
        const auto shifted = Frame3D::make(frame->origin + 0.4 * frame->x_direction, frame->z_direction, shift_hint);
        if (!ellipse || !parabola || !hyperbola || !shifted) continue;
        const auto other = Ellipse3D::from_frame(*shifted, major * 1.2, minor);
        if (!other) continue;
        const std::string at = "case " + std::to_string(i) + ": ";
        check_pair(*circle, *ellipse, at + "circle with ellipse");
        check_pair(*ellipse, *circle, at + "ellipse with circle");
        check_pair(*circle, *parabola, at + "circle with parabola");
        check_pair(*circle, *hyperbola, at + "circle with hyperbola");
        check_pair(*parabola, *circle, at + "parabola with circle");
        check_pair(*hyperbola, *circle, at + "hyperbola with circle");
        check_pair(*ellipse, *other, at + "ellipse with shifted ellipse");
        check_pair(*other, *parabola, at + "shifted ellipse with parabola");
        check_pair(*other, *hyperbola, at + "shifted ellipse with hyperbola");
        check_pair(*parabola, *hyperbola, at + "parabola with hyperbola");
        check_pair(*hyperbola, *parabola, at + "hyperbola with parabola");
        ++pairs;
    }
    // Keeps the test from passing on skipped cases alone: of the 300, at most 49 may be dropped
    // for a shape that could not be built.
    EXPECT_GT(pairs, 250);
}

}  // namespace
}  // namespace tavrilon
