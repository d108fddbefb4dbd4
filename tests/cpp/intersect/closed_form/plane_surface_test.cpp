#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/plane_surface.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

TEST(PlanePlane, CoincidentParallelAndLine) {
    const Plane a = plane(P(0, 0, 1), V(0, 0, 1));
    EXPECT_EQ(kind_of(intersect(a, plane(P(5, 5, 1 + 0.5 * kConf), V(0, 0, -1)), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, plane(P(5, 5, 1 + 2 * kConf), V(0, 0, 1)), kTol)), "parallel");
    const auto l = as<isect::Line>(intersect(a, plane(P(3, 0, 0), V(1, 0, 0)), kTol)).line;
    EXPECT_TRUE(near(l.direction(), V(0, 1, 0), 1e-15));
    EXPECT_EQ(l.origin().y, 0.0);
    EXPECT_TRUE(near(l.origin(), P(3, 0, 1), 1e-12));
}

struct HeightCase {
    double height;
    std::string_view kind;
};
class PlaneSphereHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(PlaneSphereHeights, Kinds) {
    const HeightCase c = GetParam();
    const Plane pl = plane(P(1, 1, 0), V(0, 0, 1));
    const Sphere s = sphere(P(3, 4, c.height), 2.0);
    const auto r = intersect(pl, s, kTol);
    EXPECT_EQ(kind_of(r), c.kind);
    if (c.kind == "tangent_point") {
        EXPECT_EQ(as<isect::TangentPoint>(r).point, P(3, 4, 0));
    }
    if (c.kind == "circle") {
        const Circle3D circ = as<isect::Circle>(r).circle;
        EXPECT_NEAR(circ.radius(), std::sqrt(3.0), 1e-12);
        EXPECT_TRUE(near(circ.center(), P(3, 4, 0), 1e-12));
        expect_result_on_both(r, pl, s);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, PlaneSphereHeights,
                         ::testing::Values(HeightCase{2 + 0.5 * 1e-7, "tangent_point"},
                                           HeightCase{2 - 0.5 * 1e-7, "tangent_point"},
                                           HeightCase{-2 - 0.5 * 1e-7, "tangent_point"},
                                           HeightCase{2 + 2e-7, "empty"}, HeightCase{1.0, "circle"}));

TEST(PlaneSphere, ZeroRadiusTouchingIsAPoint) {
    EXPECT_EQ(kind_of(intersect(plane(P(0, 0, 0), V(0, 0, 1)), sphere(P(1, 1, 0.5 * kConf), 0.0), kTol)),
              "tangent_point");
}

TEST(PlaneCylinder, EveryKind) {
    const Plane pl = plane(P(0, 0, 0), V(0, 0, 1));
    for (const double sign : {1.0, -1.0}) {
        const auto c = as<isect::Circle>(intersect(pl, cylinder(P(1, 2, 5), V(0, 0, sign), 3.0), kTol)).circle;
        EXPECT_EQ(c.normal(), V(0, 0, 1));
        EXPECT_NEAR(c.radius(), 3.0, 0.0);
        EXPECT_TRUE(near(c.center(), P(1, 2, 0), 1e-12));
    }
    // Tilted 60° from the normal: an ellipse of radii 2 and 1 along the projected axis.
    const double t = kPi / 3;
    const Cylinder tilted = cylinder(P(0, 0, 1), V(std::sin(t), 0, std::cos(t)), 1.0);
    const auto er = intersect(pl, tilted, kTol);
    const Ellipse3D e = as<isect::Ellipse>(er).ellipse;
    EXPECT_NEAR(e.major_radius(), 2.0, 1e-12);
    EXPECT_NEAR(e.minor_radius(), 1.0, 0.0);
    EXPECT_TRUE(near(e.frame().x_direction, V(1, 0, 0), 1e-12));
    expect_result_on_both(er, pl, tilted);
    // Lying on the plane: one line through the foot of the frame origin.
    const Cylinder lying = cylinder(P(2, 3, 1 + 0.5 * kConf), V(0, 1, 0), 1.0);
    const auto tl = as<isect::TangentLine>(intersect(pl, lying, kTol)).line;
    EXPECT_TRUE(near(tl.origin(), P(2, 3, 0), 1e-12));
    // Cut along the axis: two lines, the one on the side of n × d first.
    const Cylinder cut = cylinder(P(0, 0, 0.5), V(0, 1, 0), 1.0);
    const auto two = intersect(pl, cut, kTol);
    const auto lines = as<isect::TwoLines>(two);
    EXPECT_LT(lines.first.origin().x, 0.0);  // n × d = z × y = -x
    EXPECT_GT(lines.second.origin().x, 0.0);
    expect_result_on_both(two, pl, cut);
    EXPECT_EQ(kind_of(intersect(pl, cylinder(P(0, 0, 1 + 2 * kConf), V(0, 1, 0), 1.0), kTol)), "empty");
}

TEST(PlaneCylinder, ZeroRadiusObliqueIsAPointCircle) {
    const auto c = as<isect::Circle>(
        intersect(plane(P(0, 0, 0), V(0, 0, 1)), cylinder(P(1, 1, 1), V(1, 0, 1), 0.0), kTol)).circle;
    EXPECT_EQ(c.radius(), 0.0);
    EXPECT_TRUE(near(c.center(), P(0, 1, 0), 1e-12));
}

TEST(PlaneCone, ThroughTheApex) {
    const Cone k = cone(P(0, 0, 1), V(0, 0, 1), kPi / 4, 1.0);  // apex at the origin
    EXPECT_EQ(as<isect::ApexPoint>(intersect(plane(P(0, 0, 0), V(0, 0, 1)), k, kTol)).point, k.apex());
    const auto two = intersect(plane(P(0, 0, 0), V(1, 0, 0)), k, kTol);
    const auto lines = as<isect::TwoLines>(two);
    EXPECT_NEAR(dot(lines.first.direction(), lines.second.direction()), 0.0, 1e-12);
    expect_result_on_both(two, plane(P(0, 0, 0), V(1, 0, 0)), k);
    const Plane touching = plane(P(0, 0, 0), normalized(V(1, 0, -1)).value());
    const auto tl = intersect(touching, k, kTol);
    EXPECT_EQ(kind_of(tl), "tangent_line");
    expect_result_on_both(tl, touching, k);
}

TEST(PlaneCone, Sections) {
    const double alpha = 0.4;
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), alpha, 0.0);
    // Behind the apex, on the other nappe.
    const auto c = as<isect::Circle>(intersect(plane(P(0, 0, -3), V(0, 0, 1)), k, kTol)).circle;
    EXPECT_NEAR(c.radius(), 3 * std::tan(alpha), 1e-12);
    // Parallel to a generator: a parabola; tilted either way an ellipse or a hyperbola.
    const double beta = kPi / 2 - alpha;
    for (const auto& [tilt, kind] : {std::pair{0.0, "parabola"}, std::pair{-0.01, "ellipse"}, std::pair{0.01, "hyperbola"}}) {
        const double th = beta + tilt;
        const Plane pl = plane(P(1, 0, 2), V(std::sin(th), 0, std::cos(th)));
        const auto r = intersect(pl, k, kTol);
        EXPECT_EQ(kind_of(r), std::string_view(kind)) << tilt;
        expect_result_on_both(r, pl, k, 1e-6);
    }
}

TEST(PlaneCone, ApexOutOfRangeIsNotAnalytic) {
    const Cone far = cone(P(0, 0, 0), V(0, 0, 1), 1e-11, 1e300);
    EXPECT_EQ(kind_of(intersect(plane(P(0, 0, 0), V(1, 0, 0)), far, kTol)), "not_analytic");
}

// Section conics intersected back with their surface lie on it.
template <class S>
void expect_back_on(const PlaneConeIntersection& r, const S& s) {
    if (const auto* c = std::get_if<isect::Circle>(&r)) {
        EXPECT_EQ(kind_of(intersect(c->circle, s, kTol)), "circle");
    }
    if (const auto* e = std::get_if<isect::Ellipse>(&r)) {
        EXPECT_EQ(kind_of(intersect(e->ellipse, s, kTol)), "coincident");
    }
    if (const auto* p = std::get_if<isect::Parabola>(&r)) {
        EXPECT_EQ(kind_of(intersect(p->parabola, s, kTol)), "coincident");
    }
    if (const auto* h = std::get_if<isect::Hyperbola>(&r)) {
        EXPECT_EQ(kind_of(intersect(h->first, s, kTol)), "coincident");
        EXPECT_EQ(kind_of(intersect(h->second, s, kTol)), "coincident");
    }
}

TEST(PlaneSurfaceOracle, RandomSectionsLieOnBothAndComeBack) {
    Random rng(108);
    int ellipses = 0, hyperbolas = 0;
    for (int i = 0; i < 300; ++i) {
        const Plane pl = plane(rng.point(2.0), rng.direction());
        const Sphere s = sphere(rng.point(2.0), rng.uniform(0.5, 3.0));
        const auto rs = intersect(pl, s, kTol);
        expect_result_on_both(rs, pl, s);
        if (const auto* c = std::get_if<isect::Circle>(&rs)) {
            EXPECT_EQ(kind_of(intersect(c->circle, s, kTol)), "circle");
        }

        const Cylinder cy = cylinder(rng.point(2.0), rng.direction(), rng.uniform(0.5, 3.0));
        const auto rc = intersect(pl, cy, kTol);
        expect_result_on_both(rc, pl, cy);
        if (const auto* e = std::get_if<isect::Ellipse>(&rc)) {
            EXPECT_EQ(kind_of(intersect(e->ellipse, cy, kTol)), "coincident");
            EXPECT_EQ(kind_of(intersect(e->ellipse, pl, kTol)), "coincident");
        }

        const Cone k = cone(rng.point(2.0), rng.direction(), rng.uniform(0.2, 1.3), rng.uniform(0.0, 2.0));
        const auto rk = intersect(pl, k, kTol);
        expect_result_on_both(rk, pl, k, 1e-6);
        expect_back_on(rk, k);
        ellipses += std::holds_alternative<isect::Ellipse>(rk);
        hyperbolas += std::holds_alternative<isect::Hyperbola>(rk);
    }
    EXPECT_GT(ellipses, 20);
    EXPECT_GT(hyperbolas, 20);
}

}  // namespace
}  // namespace tavrilon::itest
