// Plane with cylinder: the oblique section's ellipse frame is built on the
// frame constructor's ordinary path without its checks and wrappers. Here
// every oblique section is held, case by case and bit for bit, to the
// ellipse that Frame3D::make builds from the same centre, normal and axis
// hint, near the square and near the parallel thresholds too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "bit_comparison.hpp"
#include "intersect/plane_surface.hpp"
#include "intersect/result_curves.hpp"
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
    friend void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }
};

const Family FAMILIES[] = {
    {"oblique", [](SampleSource& s, Vector3D) { return s.vector(1.0); }},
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

class PlaneCylinderReference : public ::testing::TestWithParam<Family> {};

TEST_P(PlaneCylinderReference, EllipsesMatchTheFrameConstructorBitForBit) {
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
        const auto got = intersect(*plane, *cylinder, tol);
        const auto* e = std::get_if<isect::Ellipse>(&got);
        if (e == nullptr) continue;
        ++ellipses;
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(*plane, *cylinder));
        const std::optional<Ellipse3D> want = oblique_section(*plane, *cylinder);
        ASSERT_TRUE(want.has_value());
        EXPECT_TRUE(BitComparison{}
                        .field("frame", e->ellipse.frame(), want->frame())
                        .field("major radius", e->ellipse.major_radius(), want->major_radius())
                        .field("minor radius", e->ellipse.minor_radius(), want->minor_radius())
                        .result());
    }
    EXPECT_GT(ellipses, 300) << "the family should cut ellipses";
}

INSTANTIATE_TEST_SUITE_P(Families, PlaneCylinderReference, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
