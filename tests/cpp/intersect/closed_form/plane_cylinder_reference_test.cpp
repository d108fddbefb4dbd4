// Plane with cylinder: the oblique section's ellipse frame is built on the
// frame constructor's ordinary path without its checks and wrappers. Here
// every oblique section is held, case by case and bit for bit, to the
// ellipse that Frame3D::make builds from the same centre, normal and axis
// hint, near the square and near the parallel thresholds too; the circles
// and lines of the other families must lie on both surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "bit_comparison.hpp"
#include "intersect/closed_form/plane_surface.hpp"
#include "intersect/closed_form/result_curves.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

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
        if (const auto* c = std::get_if<isect::Circle>(&got)) {
            for (double t : {0.0, 1.0, 2.5, 4.0}) expect_on_both(c->circle.eval_point(t));
        } else if (const auto* l = std::get_if<isect::TwoLines>(&got)) {
            for (double t : {-1.0, 2.0}) {
                expect_on_both(l->first.eval_point(t));
                expect_on_both(l->second.eval_point(t));
            }
        } else if (const auto* tl = std::get_if<isect::TangentLine>(&got)) {
            for (double t : {-1.0, 2.0}) expect_on_both(tl->line.eval_point(t));
        }
        const auto* e = std::get_if<isect::Ellipse>(&got);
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
