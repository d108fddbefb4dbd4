// Pairs of quadrics sharing an axis (two cylinders: parallel axes): the lines
// or rings they meet in lie on both surfaces, and the order the solver states
// holds; other configurations are not analytic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "intersect/closed_form/coaxial_quadrics.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

TEST(CylinderCylinder, Kinds) {
    const Cylinder a = cylinder(P(0, 0, 0), V(0, 0, 1), 1.0);
    const auto touch = intersect(a, cylinder(P(2, 0, 5), V(0, 0, -1), 1.0), kTol);
    EXPECT_TRUE(near(as<intersection::TangentLine>(touch).line.origin(), P(1, 0, 0), 1e-12));
    const Cylinder b = cylinder(P(1, 0, 5), V(0, 0, 1), 1.0);
    const auto two = intersect(a, b, kTol);
    const auto lines = as<intersection::TwoLines>(two);
    EXPECT_TRUE(near(lines.first.origin(), P(0.5, std::sqrt(0.75), 0), 1e-12));
    EXPECT_TRUE(near(lines.second.origin(), P(0.5, -std::sqrt(0.75), 0), 1e-12));
    expect_result_on_both(two, a, b);
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 0), V(0.1, 0, 1), 1.0), kTol)), "not_analytic");
    // Internal tangency, the small one receiving: on its far side.
    const auto inner = intersect(a, cylinder(P(2, 0, 0), V(0, 0, 1), 3.0), kTol);
    EXPECT_TRUE(near(as<intersection::TangentLine>(inner).line.origin(), P(-1, 0, 0), 1e-12));
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 3), V(0, 0, 1), 1.0 + 0.5 * kConf), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, cylinder(P(0, 0, 3), V(0, 0, 1), 2.0), kTol)), "empty");
}

TEST(ConeCone, Kinds) {
    const Cone a = cone(P(0, 0, 0), V(0, 0, 1), 0.5, 0.0);
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, -1), -0.5, 0.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, cone(P(0, 0, 0), V(0, 0, 1), 0.6, 0.0), kTol)), "apex_point");
    const Cone b = cone(P(0, 0, 4), V(0, 0, 1), 0.5, 0.0);
    const auto one = intersect(a, b, kTol);
    EXPECT_NEAR(as<intersection::Circle>(one).circle.center().z, 2.0, 1e-12);
    expect_result_on_both(one, a, b);
    const Cone c = cone(P(0, 0, 4), V(0, 0, 1), 0.3, 0.0);
    const auto two = intersect(a, c, kTol);
    const auto circles = as<intersection::TwoCircles>(two);
    EXPECT_LT(circles.first.center().z, circles.second.center().z);
    expect_result_on_both(two, a, c);
}

TEST(ConeCylinder, RingsEitherSideOfTheApex) {
    const Cone k = cone(P(0, 0, 1), V(0, 0, 1), kPi / 4, 1.0);  // apex at the origin
    const Cylinder c = cylinder(P(0, 0, 7), V(0, 0, 1), 2.0);
    const auto r = intersect(k, c, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    EXPECT_TRUE(near(two.first.center(), P(0, 0, -2), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, 2), 1e-12));
    expect_result_on_both(r, k, c);
    EXPECT_EQ(kind_of(intersect(k, cylinder(P(0, 0, 7), V(0, 0, 1), 0.5 * kConf), kTol)), "apex_point");
}

TEST(SphereCylinder, Kinds) {
    const Sphere s = sphere(P(0, 0, 0), 2.0);
    EXPECT_NEAR(as<intersection::Circle>(intersect(s, cylinder(P(0, 0, 5), V(0, 0, 1), 2.0), kTol)).circle.radius(),
                2.0, 0.0);
    const Cylinder c = cylinder(P(0, 0, 5), V(0, 0, 1), 1.0);
    const auto r = intersect(s, c, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    EXPECT_TRUE(near(two.first.center(), P(0, 0, std::sqrt(3.0)), 1e-12));
    EXPECT_TRUE(near(two.second.center(), P(0, 0, -std::sqrt(3.0)), 1e-12));
    expect_result_on_both(r, s, c);
    EXPECT_EQ(kind_of(intersect(s, cylinder(P(0.1, 0, 5), V(0, 0, 1), 1.0), kTol)), "not_analytic");
}

TEST(SphereCone, Kinds) {
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), kPi / 4, 0.0);
    // Centre on the axis at height 4: tangent when the radius is 4·sin 45°.
    const auto t = intersect(sphere(P(0, 0, 4), 4.0 * std::sin(kPi / 4)), k, kTol);
    EXPECT_EQ(kind_of(t), "tangent_circle");
    expect_result_on_both(t, sphere(P(0, 0, 4), 4.0 * std::sin(kPi / 4)), k, 1e-6);
    const Sphere s = sphere(P(0, 0, 4), 3.5);
    const auto r = intersect(s, k, kTol);
    const auto two = as<intersection::TwoCircles>(r);
    EXPECT_GT(two.first.center().z, two.second.center().z);
    expect_result_on_both(r, s, k);
    EXPECT_EQ(kind_of(intersect(sphere(P(0, 0, 4), 2.0), k, kTol)), "empty");
}

TEST(SphereSphere, Kinds) {
    const Sphere a = sphere(P(0, 0, 0), 1.0);
    EXPECT_TRUE(
        near(as<intersection::TangentPoint>(intersect(a, sphere(P(2, 0, 0), 1.0), kTol)).point, P(1, 0, 0), 1e-12));
    const Sphere b = sphere(P(0, 1, 0), 1.0);
    const auto r = intersect(a, b, kTol);
    const Circle3D c = as<intersection::Circle>(r).circle;
    EXPECT_NEAR(c.radius(), std::sqrt(3.0) / 2, 1e-12);
    EXPECT_TRUE(near(c.normal(), V(0, 1, 0), 1e-15));
    expect_result_on_both(r, a, b);
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 1.0), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, sphere(P(0, 0, 0), 2.0), kTol)), "empty");
}

// Near-tangent pairs over scales from 1e-3 to 1e6 and placements up to 1e5
// sizes from the origin, their surfaces `f` confusion distances apart where
// they come nearest (negative: crossing). The distances to the surfaces are
// the surfaces' own formulas, not the solver's: a tangent result lies within
// confusion of both; pairs within 0.9 confusion are tangent, pairs 1.5 or more
// apart are not, and what they give instead lies on both.
struct Nearness {
    double scale;
    Point3D origin;
    Vector3D axis;  // unit
    Vector3D side;  // unit, perpendicular to the axis
    double conf;
};

Nearness nearness(Random& rng) {
    Nearness n;
    n.scale = std::pow(10.0, rng.uniform(-3.0, 6.0));
    n.origin = P(0, 0, 0) + std::pow(10.0, rng.uniform(-1.0, 5.0)) * n.scale * rng.vector(1.0);
    n.axis = *normalized(rng.direction());
    n.side = *normalized(cross(n.axis, rng.direction()));
    n.conf = 1e-7 * n.scale;
    return n;
}

constexpr double kOffsets[] = {-3.0, -1.5, -0.9, -0.5, 0.0, 0.5, 0.9, 1.5, 3.0};

double to_sphere(Point3D p, Point3D c, double r) { return std::fabs(distance(p, c) - r); }
double to_cylinder(Point3D p, Point3D o, Vector3D e, double r) {
    const Vector3D w = p - o;
    return std::fabs(magnitude(w - dot(w, e) * e) - r);
}
// The double cone with apex v, unit axis d and half-opening alpha, in the
// half-plane through its axis: the distance to the nearer generator.
double to_cone(Point3D p, Point3D v, Vector3D d, double alpha) {
    const Vector3D w = p - v;
    const double z = dot(w, d);
    const double rho = magnitude(w - z * d);
    return std::fabs(rho * std::cos(alpha) - std::fabs(z) * std::sin(alpha));
}

// A slack for the rounding of coordinates of size `reach`.
double rounding(double reach) { return 64.0 * 0x1p-52 * reach; }

// Two round shapes of radii r1 and r2 whose sections are circles centred
// `gap` apart along n.side, touching from outside or (odd trials) one inside
// the other, for every offset: `check` gets the tolerance, the shapes' data
// and whether they cross, and answers whether the result was tangent.
template <class Check>
void touching_pairs(std::uint64_t seed, Check&& check) {
    Random rng(seed);
    int tangent = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Nearness n = nearness(rng);
        const double r1 = n.scale * rng.uniform(0.2, 2.0);
        const double r2 = n.scale * rng.uniform(0.2, 2.0);
        if (std::fabs(r1 - r2) < 0.1 * n.scale) continue;
        const bool inside = trial % 2 == 1;
        for (const double f : kOffsets) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << (inside ? " inside" : " outside") << ", f = " << f);
            const double gap = (inside ? std::fabs(r1 - r2) : r1 + r2) + f * n.conf;
            // Farther apart they miss; deeper in they cross.
            const bool crossing = inside ? f > 0.0 : f < 0.0;
            const Tolerance tol{n.conf, 1e-12, 1e-9};
            const Point3D second = n.origin + gap * n.side;
            tangent += check(n, tol, r1, second, r2, f, crossing) ? 1 : 0;
        }
    }
    EXPECT_GT(tangent, 600);
}

TEST(CoaxialTangency, SpheresTouchWithinConfusionOfBoth) {
    touching_pairs(
        3301, [](const Nearness& n, const Tolerance& tol, double r1, Point3D c2, double r2, double f, bool crossing) {
            const Point3D c1 = n.origin;
            const auto r = intersect(sphere(c1, r1), sphere(c2, r2), tol);
            const double slack = n.conf + rounding(magnitude(c2 - P(0, 0, 0)) + r1 + r2);
            if (const auto* c = std::get_if<intersection::Circle>(&r)) {
                for (int i = 0; i < 8; ++i) {
                    const Point3D p = c->circle.eval_point(kTwoPi * i / 8);
                    EXPECT_LE(to_sphere(p, c1, r1), slack);
                    EXPECT_LE(to_sphere(p, c2, r2), slack);
                }
            }
            if (std::fabs(f) >= 1.5) {
                EXPECT_EQ(kind_of(r), crossing ? "circle" : "empty");
            }
            const auto* t = std::get_if<intersection::TangentPoint>(&r);
            EXPECT_TRUE(t != nullptr || std::fabs(f) > 0.9);
            if (t == nullptr) return false;
            EXPECT_LE(to_sphere(t->point, c1, r1), slack);
            EXPECT_LE(to_sphere(t->point, c2, r2), slack);
            return true;
        });
}

TEST(CoaxialTangency, CylindersTouchAlongALineWithinConfusionOfBoth) {
    touching_pairs(3302, [](const Nearness& n, const Tolerance& tol, double r1, Point3D second, double r2, double f,
                            bool crossing) {
        // The second frame's origin anywhere along its axis.
        const Point3D o1 = n.origin;
        const Point3D o2 = second + 0.7 * n.scale * n.axis;
        const auto r = intersect(cylinder(o1, n.axis, r1), cylinder(o2, n.axis, r2), tol);
        const double slack = n.conf + rounding(magnitude(o2 - P(0, 0, 0)) + 4.0 * n.scale);
        if (std::fabs(f) >= 1.5) {
            EXPECT_EQ(kind_of(r), crossing ? "two_lines" : "empty");
        }
        const auto* t = std::get_if<intersection::TangentLine>(&r);
        EXPECT_TRUE(t != nullptr || std::fabs(f) > 0.9);
        if (t == nullptr) return false;
        for (const double along : {-2.0, 0.0, 3.0}) {
            const Point3D p = t->line.eval_point(along * n.scale);
            EXPECT_LE(to_cylinder(p, o1, n.axis, r1), slack);
            EXPECT_LE(to_cylinder(p, o2, n.axis, r2), slack);
        }
        return true;
    });
}

// A sphere centred on (or within 0.4 confusion of) a cone's axis, its radius
// `f` confusion distances from the centre's distance to the generators.
TEST(CoaxialTangency, SphereTouchesConeAlongARingWithinConfusionOfBoth) {
    Random rng(3303);
    int tangent = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Nearness n = nearness(rng);
        const double alpha = rng.uniform(0.2, 1.2);
        const double h = n.scale * rng.uniform(0.5, 3.0) * (trial % 3 == 0 ? -1.0 : 1.0);
        const double off = trial % 2 == 1 ? 0.4 * n.conf : 0.0;
        const Point3D centre = n.origin + h * n.axis + off * n.side;
        for (const double f : kOffsets) {
            const double radius = std::fabs(h) * std::sin(alpha) + f * n.conf;
            const Tolerance tol{n.conf, 1e-12, 1e-9};
            const Cone k = cone(n.origin, n.axis, alpha, 0.0);
            const auto r = intersect(sphere(centre, radius), k, tol);
            const double slack = n.conf + rounding(magnitude(centre - P(0, 0, 0)) + 4.0 * n.scale);
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", off " << off << ", f = " << f);
            const auto on_both = [&](const Circle3D& c) {
                for (int i = 0; i < 8; ++i) {
                    const Point3D p = c.eval_point(kTwoPi * i / 8);
                    EXPECT_LE(to_sphere(p, centre, radius), slack);
                    EXPECT_LE(to_cone(p, n.origin, n.axis, alpha), slack);
                }
            };
            if (const auto* t = std::get_if<intersection::TangentCircle>(&r)) {
                ++tangent;
                on_both(t->circle);
            } else if (const auto* two = std::get_if<intersection::TwoCircles>(&r)) {
                on_both(two->first);
                on_both(two->second);
            }
            if (std::fabs(f) + 0.4 * (off > 0.0) <= 0.9) {
                EXPECT_EQ(kind_of(r), "tangent_circle");
            }
            if (std::fabs(f) >= 1.5) {
                EXPECT_EQ(kind_of(r), f > 0.0 ? "two_circles" : "empty");
            }
        }
    }
    EXPECT_GT(tangent, 500);
}

}  // namespace
}  // namespace tavrilon::itest
