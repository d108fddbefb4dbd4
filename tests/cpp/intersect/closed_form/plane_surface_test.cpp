// A plane with a plane, sphere, cylinder or cone: every kind of section, the
// sections lying on both surfaces and intersected back with their surface;
// and the plane–cylinder sections against their straightforward reference:
// the oblique section's ellipse frame is built on the frame constructor's
// ordinary path without its checks and wrappers, so every oblique section is
// held, case by case and bit for bit, to the ellipse that Frame3D::make builds
// from the same centre, normal and axis hint, near the square and near the
// parallel thresholds too; the circles and lines of the other families must
// lie on both surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "bit_comparison.hpp"
#include "intersect/closed_form/conic_surface.hpp"
#include "intersect/closed_form/plane_surface.hpp"
#include "intersect/closed_form/result_curves.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"
#include "surface_check.hpp"

namespace tavrilon::itest {
namespace {

TEST(PlanePlane, CoincidentParallelAndLine) {
    const Plane a = plane(P(0, 0, 1), V(0, 0, 1));
    EXPECT_EQ(kind_of(intersect(a, plane(P(5, 5, 1 + 0.5 * kConf), V(0, 0, -1)), kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(a, plane(P(5, 5, 1 + 2 * kConf), V(0, 0, 1)), kTol)), "parallel");
    const auto l = as<intersection::Line>(intersect(a, plane(P(3, 0, 0), V(1, 0, 0)), kTol)).line;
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
        EXPECT_EQ(as<intersection::TangentPoint>(r).point, P(3, 4, 0));
    }
    if (c.kind == "circle") {
        const Circle3D circ = as<intersection::Circle>(r).circle;
        EXPECT_NEAR(circ.radius(), std::sqrt(3.0), 1e-12);
        EXPECT_TRUE(near(circ.center(), P(3, 4, 0), 1e-12));
        expect_result_on_both(r, pl, s);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, PlaneSphereHeights,
                         ::testing::Values(HeightCase{2 + 0.5 * 1e-7, "tangent_point"},
                                           HeightCase{2 - 0.5 * 1e-7, "tangent_point"},
                                           HeightCase{-2 - 0.5 * 1e-7, "tangent_point"}, HeightCase{2 + 2e-7, "empty"},
                                           HeightCase{1.0, "circle"}));

TEST(PlaneSphere, ZeroRadiusTouchingIsAPoint) {
    EXPECT_EQ(kind_of(intersect(plane(P(0, 0, 0), V(0, 0, 1)), sphere(P(1, 1, 0.5 * kConf), 0.0), kTol)),
              "tangent_point");
}

TEST(PlaneCylinder, EveryKind) {
    const Plane pl = plane(P(0, 0, 0), V(0, 0, 1));
    for (const double sign : {1.0, -1.0}) {
        const auto c = as<intersection::Circle>(intersect(pl, cylinder(P(1, 2, 5), V(0, 0, sign), 3.0), kTol)).circle;
        EXPECT_EQ(c.normal(), V(0, 0, 1));
        EXPECT_NEAR(c.radius(), 3.0, 0.0);
        EXPECT_TRUE(near(c.center(), P(1, 2, 0), 1e-12));
    }
    // Tilted 60° from the normal: an ellipse of radii 2 and 1 along the projected axis.
    const double t = kPi / 3;
    const Cylinder tilted = cylinder(P(0, 0, 1), V(std::sin(t), 0, std::cos(t)), 1.0);
    const auto er = intersect(pl, tilted, kTol);
    const Ellipse3D e = as<intersection::Ellipse>(er).ellipse;
    EXPECT_NEAR(e.major_radius(), 2.0, 1e-12);
    EXPECT_NEAR(e.minor_radius(), 1.0, 0.0);
    EXPECT_TRUE(near(e.frame().x_direction, V(1, 0, 0), 1e-12));
    expect_result_on_both(er, pl, tilted);
    // Lying on the plane: one line through the foot of the frame origin.
    const Cylinder lying = cylinder(P(2, 3, 1 + 0.5 * kConf), V(0, 1, 0), 1.0);
    const auto tl = as<intersection::TangentLine>(intersect(pl, lying, kTol)).line;
    EXPECT_TRUE(near(tl.origin(), P(2, 3, 0), 1e-12));
    // Cut along the axis: two lines, the one on the side of n × d first.
    const Cylinder cut = cylinder(P(0, 0, 0.5), V(0, 1, 0), 1.0);
    const auto two = intersect(pl, cut, kTol);
    const auto lines = as<intersection::TwoLines>(two);
    EXPECT_LT(lines.first.origin().x, 0.0);  // n × d = z × y = -x
    EXPECT_GT(lines.second.origin().x, 0.0);
    expect_result_on_both(two, pl, cut);
    EXPECT_EQ(kind_of(intersect(pl, cylinder(P(0, 0, 1 + 2 * kConf), V(0, 1, 0), 1.0), kTol)), "empty");
}

TEST(PlaneCylinder, ZeroRadiusObliqueIsAPointCircle) {
    const auto c = as<intersection::Circle>(
                       intersect(plane(P(0, 0, 0), V(0, 0, 1)), cylinder(P(1, 1, 1), V(1, 0, 1), 0.0), kTol))
                       .circle;
    EXPECT_EQ(c.radius(), 0.0);
    EXPECT_TRUE(near(c.center(), P(0, 1, 0), 1e-12));
}

TEST(PlaneCone, ThroughTheApex) {
    const Cone k = cone(P(0, 0, 1), V(0, 0, 1), kPi / 4, 1.0);  // apex at the origin
    EXPECT_EQ(as<intersection::ApexPoint>(intersect(plane(P(0, 0, 0), V(0, 0, 1)), k, kTol)).point, k.apex());
    const auto two = intersect(plane(P(0, 0, 0), V(1, 0, 0)), k, kTol);
    const auto lines = as<intersection::TwoLines>(two);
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
    const auto c = as<intersection::Circle>(intersect(plane(P(0, 0, -3), V(0, 0, 1)), k, kTol)).circle;
    EXPECT_NEAR(c.radius(), 3 * std::tan(alpha), 1e-12);
    // Parallel to a generator: a parabola; tilted either way an ellipse or a hyperbola.
    const double beta = kPi / 2 - alpha;
    for (const auto& [tilt, kind] :
         {std::pair{0.0, "parabola"}, std::pair{-0.01, "ellipse"}, std::pair{0.01, "hyperbola"}}) {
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
    if (const auto* c = std::get_if<intersection::Circle>(&r)) {
        EXPECT_EQ(kind_of(intersect(c->circle, s, kTol)), "circle");
    }
    if (const auto* e = std::get_if<intersection::Ellipse>(&r)) {
        EXPECT_EQ(kind_of(intersect(e->ellipse, s, kTol)), "coincident");
    }
    if (const auto* p = std::get_if<intersection::Parabola>(&r)) {
        EXPECT_EQ(kind_of(intersect(p->parabola, s, kTol)), "coincident");
    }
    if (const auto* h = std::get_if<intersection::Hyperbola>(&r)) {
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
        if (const auto* c = std::get_if<intersection::Circle>(&rs)) {
            EXPECT_EQ(kind_of(intersect(c->circle, s, kTol)), "circle");
        }

        const Cylinder cy = cylinder(rng.point(2.0), rng.direction(), rng.uniform(0.5, 3.0));
        const auto rc = intersect(pl, cy, kTol);
        expect_result_on_both(rc, pl, cy);
        if (const auto* e = std::get_if<intersection::Ellipse>(&rc)) {
            EXPECT_EQ(kind_of(intersect(e->ellipse, cy, kTol)), "coincident");
            EXPECT_EQ(kind_of(intersect(e->ellipse, pl, kTol)), "coincident");
        }

        const Cone k = cone(rng.point(2.0), rng.direction(), rng.uniform(0.2, 1.3), rng.uniform(0.0, 2.0));
        const auto rk = intersect(pl, k, kTol);
        expect_result_on_both(rk, pl, k, 1e-6);
        expect_back_on(rk, k);
        ellipses += std::holds_alternative<intersection::Ellipse>(rk);
        hyperbolas += std::holds_alternative<intersection::Hyperbola>(rk);
    }
    EXPECT_GT(ellipses, 20);
    EXPECT_GT(hyperbolas, 20);
}

}  // namespace
}  // namespace tavrilon::itest

namespace tavrilon {
namespace {

using testing_support::BitComparison;
using testing_support::SampleSource;

// The oblique section the straightforward way: centre, axis hint and radii
// as the solver derives them, the frame from Frame3D::make.
std::optional<Ellipse3D> oblique_section(const Plane& plane, const Cylinder& cylinder) {
    const Frame3D& f = plane.frame();
    const Vector3D n = f.z_direction;
    const Vector3D d = cylinder.frame().z_direction;
    const Point3D t = cylinder.frame().origin;
    const double r = cylinder.radius();
    const Vector3D nxd = cross(n, d);
    const double s = magnitude(nxd);
    const double c = dot(n, d);
    const double h = dot(n, t - f.origin);
    const Point3D foot = t - h * n;
    const Vector3D slope = d - c * n;
    const Vector3D e{slope.x / s, slope.y / s, slope.z / s};
    const Point3D centre = foot + (-h * s / c) * e;
    return result_curve::ellipse(centre, n, e, r / std::min(std::fabs(c), 1.0), r);
}

// Case i of a family: the cylinder axis for the plane normal n.
using AxisMaker = Vector3D (*)(SampleSource&, Vector3D n);

struct Family {
    std::string name;
    AxisMaker axis;
    bool ellipses = true;  // whether the family cuts ellipses (or none)
    friend void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
};

const Family FAMILIES[] = {
    {"oblique", [](SampleSource& s, Vector3D) { return s.vector(1.0); }},
    // Within the angular tolerance of square: circles.
    {"square", [](SampleSource& s, Vector3D n) { return n + 1e-14 * s.vector(1.0); }, false},
    // Within it of parallel: two lines, a tangent line or nothing.
    {"parallel", [](SampleSource& s, Vector3D n) { return cross(n, s.vector(1.0)) + 1e-14 * s.vector(1.0); }, false},
    // Just past the angular tolerance from square: nearly circles.
    {"nearly_square", [](SampleSource& s, Vector3D n) { return n + 1e-9 * s.vector(1.0); }},
    // Just past it from parallel: long ellipses.
    {"nearly_parallel", [](SampleSource& s, Vector3D n) { return cross(n, s.vector(1.0)) + 1e-10 * s.vector(1.0); }},
};

std::string described(const Plane& p, const Cylinder& c) {
    std::ostringstream os;
    os.precision(17);
    const Frame3D& f = p.frame();
    const Frame3D& g = c.frame();
    os << "plane at (" << f.origin.x << ", " << f.origin.y << ", " << f.origin.z << ") normal (" << f.z_direction.x
       << ", " << f.z_direction.y << ", " << f.z_direction.z << "), cylinder at (" << g.origin.x << ", " << g.origin.y
       << ", " << g.origin.z << ") axis (" << g.z_direction.x << ", " << g.z_direction.y << ", " << g.z_direction.z
       << ") radius " << c.radius();
    return os.str();
}

// Distances of p from the plane and from the cylinder.
double off_both(const Plane& plane, const Cylinder& cylinder, Point3D p) {
    const Frame3D& f = plane.frame();
    const Frame3D& g = cylinder.frame();
    const Vector3D w = p - g.origin;
    const double from_axis = magnitude(w - dot(w, g.z_direction) * g.z_direction);
    return std::max(std::fabs(dot(p - f.origin, f.z_direction)), std::fabs(from_axis - cylinder.radius()));
}

class PlaneCylinderReference : public ::testing::TestWithParam<Family> {};

TEST_P(PlaneCylinderReference, SectionsLieOnBothAndEllipsesMatchTheFrameConstructor) {
    SampleSource source(4242);
    const Tolerance tol{};
    int ellipses = 0;
    for (int i = 0; i < 400; ++i) {
        const Vector3D n = source.vector(1.0);
        const Vector3D axis = GetParam().axis(source, n);
        const Point3D on_plane = source.point(3.0);
        const Point3D on_axis = source.point(3.0);
        const double radius = i % 11 == 0 ? 0.0 : source.uniform(0.01, 3.0);
        const auto plane = Plane::make(on_plane, n);
        const auto cylinder = Cylinder::make(on_axis, axis, radius);
        if (!plane || !cylinder) continue;
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(*plane, *cylinder));
        const auto got = intersect(*plane, *cylinder, tol);
        // Points of whatever came out lie on both surfaces, to rounding of
        // their size and of the curve's extent (an ellipse near parallel is
        // very long).
        const auto expect_on_both = [&](Point3D p, double extent = 0.0) {
            const double size = std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + extent;
            EXPECT_LE(off_both(*plane, *cylinder, p), 1e-9 + 1e-14 * size);
        };
        if (const auto* c = std::get_if<intersection::Circle>(&got)) {
            for (double t : {0.0, 1.0, 2.5, 4.0}) expect_on_both(c->circle.eval_point(t));
        } else if (const auto* l = std::get_if<intersection::TwoLines>(&got)) {
            for (double t : {-1.0, 2.0}) {
                expect_on_both(l->first.eval_point(t));
                expect_on_both(l->second.eval_point(t));
            }
        } else if (const auto* tl = std::get_if<intersection::TangentLine>(&got)) {
            for (double t : {-1.0, 2.0}) expect_on_both(tl->line.eval_point(t));
        }
        const auto* e = std::get_if<intersection::Ellipse>(&got);
        if (e == nullptr) continue;
        ++ellipses;
        for (double t : {0.0, 1.0, 2.5, 4.0}) expect_on_both(e->ellipse.eval_point(t), e->ellipse.major_radius());
        const std::optional<Ellipse3D> want = oblique_section(*plane, *cylinder);
        ASSERT_TRUE(want.has_value());
        EXPECT_TRUE(BitComparison{}
                        .field("frame", e->ellipse.frame(), want->frame())
                        .field("major radius", e->ellipse.major_radius(), want->major_radius())
                        .field("minor radius", e->ellipse.minor_radius(), want->minor_radius())
                        .result());
    }
    if (GetParam().ellipses) {
        EXPECT_GT(ellipses, 300) << "the family should cut ellipses";
    } else {
        EXPECT_EQ(ellipses, 0) << "the family should cut no ellipse";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, PlaneCylinderReference, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
