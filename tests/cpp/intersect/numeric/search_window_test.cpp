// Windows of the unbounded curves: every foot of a point of a box inside the
// window around the box (judged by the curves' own closed-form stationary
// points), every crossing with an unbounded surface inside the window against
// it (judged by sign changes of the surface's signed distance along far-
// reaching samples), and windows that scale with the shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/numeric/search_window.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// A random whole line, parabola or hyperbola, sized by `scale`.
Curve3D random_unbounded(Random& rng, int kind, double scale) {
    const Point3D o{rng.uniform(-3, 3) * scale, rng.uniform(-3, 3) * scale, rng.uniform(-3, 3) * scale};
    const Vector3D n = rng.direction();
    const Vector3D x = rng.direction();
    if (kind == 0) return line(o, x);
    if (kind == 1) return parabola(o, n, x, rng.uniform(0.05, 2.0) * scale);
    return hyperbola(o, n, x, rng.uniform(0.2, 2.0) * scale, rng.uniform(0.2, 2.0) * scale);
}

// The parameters of every stationary point of the distance from q.
std::vector<double> feet(const Curve3D& c, Point3D q) {
    if (const Line3D* l = c.get_if<Line3D>()) return {l->parameter_of(q)};
    std::vector<double> out;
    for (const CurveProjection& p : c.extrema(q, kTol)) out.push_back(p.parameter);
    return out;
}

TEST(SearchWindowTest, TheWindowAroundABoxHoldsEveryFootOfItsPoints) {
    Random rng(71);
    for (int trial = 0; trial < 300; ++trial) {
        const double scale = std::pow(10.0, rng.uniform(-4, 6));
        const Curve3D c = random_unbounded(rng, trial % 3, scale);
        const Point3D a = rng.point(5.0 * scale);
        const Point3D b = a + rng.vector(3.0 * scale);
        const BoundingBox3D box = BoundingBox3D::from_corners(a, b);
        const std::optional<Bounds1D> w = window_around_box(c, box);
        ASSERT_TRUE(w.has_value()) << trial;
        std::vector<Point3D> qs;
        for (int k = 0; k < 8; ++k) {
            qs.push_back(
                {(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y, (k & 4) ? box.max.z : box.min.z});
        }
        for (int k = 0; k < 40; ++k) {
            qs.push_back({rng.uniform(box.min.x, box.max.x), rng.uniform(box.min.y, box.max.y),
                          rng.uniform(box.min.z, box.max.z)});
        }
        for (const Point3D& q : qs) {
            for (const double t : feet(c, q)) {
                EXPECT_GT(t, w->lo) << trial;
                EXPECT_LT(t, w->hi) << trial;
            }
        }
    }
}

// Sign changes of f over samples reaching out to ±reach: evenly near 0,
// then in steps growing by 1%.
template <class F>
std::vector<double> far_sign_changes(F f, double unit, double reach) {
    std::vector<double> ts;
    for (double t = unit; t < reach; t *= 1.01) ts.push_back(t);
    std::vector<double> all;
    for (auto it = ts.rbegin(); it != ts.rend(); ++it) all.push_back(-*it);
    for (int i = -100; i <= 100; ++i) all.push_back(unit * i / 100.0);
    all.insert(all.end(), ts.begin(), ts.end());
    std::vector<double> out;
    for (std::size_t i = 1; i < all.size(); ++i) {
        if ((f(all[i - 1]) < 0.0) != (f(all[i]) < 0.0)) out.push_back(all[i]);
    }
    return out;
}

TEST(SearchWindowTest, TheWindowAgainstAnUnboundedSurfaceHoldsEveryCrossing) {
    Random rng(72);
    int crossings = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const double scale = std::pow(10.0, rng.uniform(-4, 6));
        const Curve3D c = random_unbounded(rng, trial % 3, scale);
        const Point3D o = rng.point(2.0 * scale);
        const Vector3D axis = rng.direction();
        const Plane pl = plane(o, axis);
        const Cylinder cy = cylinder(o, axis, rng.uniform(0.3, 3.0) * scale);
        const Cone co = cone(o, axis, rng.uniform(0.1, 1.2), rng.uniform(0.0, 2.0) * scale);
        const auto check = [&](const Surface& s, auto signed_distance_to) {
            const std::optional<Bounds1D> w = window_against_surface(c, s, kConf * scale);
            ASSERT_TRUE(w.has_value()) << trial;
            const bool angle = c.get_if<Hyperbola3D>() != nullptr;
            const double unit = angle ? 1e-2 : 1e-2 * scale;
            const double reach = angle ? 40.0 : 1e8 * scale;
            for (const double t :
                 far_sign_changes([&](double x) { return signed_distance_to(c.eval_point(x)); }, unit, reach)) {
                EXPECT_GT(t, w->lo) << trial;
                EXPECT_LT(t, w->hi) << trial;
                ++crossings;
            }
        };
        check(pl, [&](Point3D p) { return signed_distance(pl, p); });
        check(cy, [&](Point3D p) { return signed_distance(cy, p); });
        check(co, [&](Point3D p) { return signed_distance(co, p); });
    }
    EXPECT_GT(crossings, 300);
}

// The slope of the squared distance from a curve to a line along the curve:
// twice the dot product of the curve's offset across the line with its
// tangent, evaluated on the curve itself.
double slope_to_line(const Curve3D& c, const Line3D& l, double x) {
    const CurveJet j = c.derivatives(x, 1);
    const Point3D foot = l.eval_point(l.parameter_of(j.point));
    return 2.0 * dot(j.point - foot, j.first);
}

TEST(SearchWindowTest, TheWindowAgainstALineHoldsEveryStationaryPointOfTheDistance) {
    Random rng(74);
    int stationary = 0;
    for (int trial = 0; trial < 240; ++trial) {
        const double scale = std::pow(10.0, rng.uniform(-4, 6));
        const Curve3D c = random_unbounded(rng, 1 + trial % 2, scale);
        const Line3D l = line(rng.point(4.0 * scale), rng.direction());
        const std::optional<Bounds1D> w = window_against_line(c, l, kConf * scale);
        ASSERT_TRUE(w.has_value()) << trial;
        const bool angle = c.get_if<Hyperbola3D>() != nullptr;
        const double unit = angle ? 1e-2 : 1e-2 * scale;
        const double reach = angle ? 40.0 : 1e8 * scale;
        for (const double t : far_sign_changes([&](double x) { return slope_to_line(c, l, x); }, unit, reach)) {
            EXPECT_GT(t, w->lo) << trial;
            EXPECT_LT(t, w->hi) << trial;
            ++stationary;
        }
    }
    EXPECT_GT(stationary, 240);
}

// Exact placements: a line along a parabola's axis (one minimum, the apex
// crossing), touching its apex, across its plane, in its plane beside it; a
// line along a hyperbola's asymptote (the distance falls without end: no
// stationary point, the reach) and through its vertex.
TEST(SearchWindowTest, TheWindowAgainstALineInExactPlacements) {
    const Curve3D p = Curve3D(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0));
    const Curve3D h = Curve3D(hyperbola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 1.0, 1.0));
    struct Case {
        const Curve3D* curve;
        Point3D origin;
        Vector3D direction;
        std::vector<double> stationary;
    };
    // The parabola is (t²/4, t, 0); the hyperbola (cosh t, sinh t, 0).
    const std::vector<Case> cases{
        {&p, P(0, 0, 0), V(1, 0, 0), {0.0}},
        {&p, P(0, 0, 0), V(0, 1, 0), {0.0}},
        {&p, P(0, 0, 5), V(0, 0, 1), {0.0}},
        {&p, P(-1, 0, 0), V(0, 1, 0), {0.0}},
        {&p, P(9, 0, 0), V(0, 1, 0), {-6.0, 0.0, 6.0}},
        {&h, P(1, 0, 0), V(0, 1, 0), {0.0}},
        {&h, P(-2, 0, 3), V(0, 1, 0), {0.0}},
    };
    for (const Case& k : cases) {
        const Line3D l = line(k.origin, k.direction);
        const std::optional<Bounds1D> w = window_against_line(*k.curve, l, kConf);
        ASSERT_TRUE(w.has_value());
        for (const double t : k.stationary) {
            EXPECT_EQ(slope_to_line(*k.curve, l, t), 0.0) << t;
            EXPECT_GT(t, w->lo);
            EXPECT_LT(t, w->hi);
        }
        // Far inside the reach of the pair (10⁴ times their size).
        EXPECT_LT(w->hi - w->lo, 100.0);
    }
    // Along the asymptote the distance falls without end: the reach.
    const Line3D asymptote = line(P(0, 0, 0), V(1, 1, 0));
    const std::optional<Bounds1D> along = window_against_line(h, asymptote, kConf);
    const std::optional<Bounds1D> reach = window_of_reach(h, WINDOW_REACH * 1.0);
    ASSERT_TRUE(along.has_value() && reach.has_value());
    EXPECT_EQ(along->lo, reach->lo);
    EXPECT_EQ(along->hi, reach->hi);
    // A line has no such window.
    EXPECT_FALSE(window_against_line(Curve3D(line(P(0, 0, 0), V(1, 0, 0))), asymptote, kConf).has_value());
}

// A line nearly along a generator of a cone: the square terms of the
// implicit polynomial cancel to rounding, and the window still ends at the
// one far crossing's scale, not at the cap.
TEST(SearchWindowTest, ACancelledLeadingCoefficientLeavesTheWindowAtTheCrossing) {
    const Cone co = cone(P(0, 0, 0), V(0, 0, 1), 0.7853981633974483, 0.0);
    const double eps = 1e-4;
    const Curve3D l = line(P(1, 0, eps), V(0, 1, 1));
    const double root = std::sqrt(2.0) * (1 - eps * eps) / (2 * eps);
    const std::optional<Bounds1D> w = window_against_surface(l, co, kConf);
    ASSERT_TRUE(w.has_value());
    EXPECT_LT(w->lo, -root * 0.5);
    EXPECT_GT(w->hi, root);
    EXPECT_LT(w->hi, 100.0 * root);
}

TEST(SearchWindowTest, WindowsScaleWithTheShapes) {
    Random rng(73);
    for (int trial = 0; trial < 60; ++trial) {
        // The same shapes at scale k: a curve, a box and a plane.
        const Point3D o = rng.point(3.0);
        const Vector3D n = rng.direction();
        const Vector3D x = rng.direction();
        const double r1 = rng.uniform(0.2, 2.0);
        const double r2 = rng.uniform(0.2, 2.0);
        const Point3D a = rng.point(5.0);
        const Vector3D diag = rng.vector(3.0);
        const Point3D po = rng.point(2.0);
        const Vector3D pn = rng.direction();
        const auto at = [&](double k, Point3D p) { return Point3D{k * p.x, k * p.y, k * p.z}; };
        const auto curve = [&](double k) -> Curve3D {
            if (trial % 3 == 0) return line(at(k, o), x);
            if (trial % 3 == 1) return parabola(at(k, o), n, x, k * r1);
            return hyperbola(at(k, o), n, x, k * r1, k * r2);
        };
        const auto windows = [&](double k) {
            const Curve3D c = curve(k);
            return std::pair{*window_around_box(c, BoundingBox3D::from_corners(at(k, a), at(k, a + diag))),
                             *window_against_surface(c, plane(at(k, po), pn), kConf * k)};
        };
        const auto [w, ws] = windows(1.0);
        for (const double k : {1e-6, 1e8}) {
            const auto [wk, wsk] = windows(k);
            // Lengths scale with k, hyperbolic angles stay.
            const double f = trial % 3 == 2 ? 1.0 : k;
            EXPECT_NEAR(wk.lo / f, w.lo, 1e-9 * (std::abs(w.lo) + 1)) << trial;
            EXPECT_NEAR(wk.hi / f, w.hi, 1e-9 * (std::abs(w.hi) + 1)) << trial;
            EXPECT_NEAR(wsk.lo / f, ws.lo, 1e-9 * (std::abs(ws.lo) + 1)) << trial;
            EXPECT_NEAR(wsk.hi / f, ws.hi, 1e-9 * (std::abs(ws.hi) + 1)) << trial;
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
