// A line with a plane: the crossing lies on both, a scan of the plane's
// signed distance along the line finds a crossing exactly where one is
// reported, and NaN or negative tolerances act as 0.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string_view>
#include <vector>

#include "intersect/closed_form/line_plane.hpp"
#include "intersect_support.hpp"
#include "param_name.hpp"
#include "sample_source.hpp"

namespace tavrilon::itest {
namespace {

using testing_support::ParamName;
using testing_support::SampleSource;

using Crossing = intersection::Crossing<LinePoint<Point3D>>;

struct LinePlaneCase {
    const char* name;
    Point3D origin;
    Vector3D direction;
    Point3D plane_origin;
    Vector3D normal;
    Tolerance tol;
    std::string_view kind;
    double t = 0.0;  // the crossing's parameter, for "point"
};

// With zero confusion and zero angle, even the slightest slope counts as a crossing and the
// slightest gap as a gap.
const Tolerance kExact{0.0, 0.0, 1e-9};
const double kSlant = 1e-13;  // a direction this far off the plane is parallel within 1e-12

// GoogleTest picks this up when it prints a parameter, so a failure shows the case name instead of
// the raw contents.
void PrintTo(const LinePlaneCase& c, std::ostream* os) { *os << c.name; }

class LinePlaneCases : public ::testing::TestWithParam<LinePlaneCase> {};

TEST_P(LinePlaneCases, KindAndCrossing) {
    const LinePlaneCase& c = GetParam();
    const Line3D l = line(c.origin, c.direction);
    const Plane p = plane(c.plane_origin, c.normal);
    const LinePlaneIntersection r = intersect(l, p, c.tol);
    ASSERT_EQ(kind_of(r), c.kind);
    if (const auto* x = std::get_if<Crossing>(&r)) {
        // The bound is relative to t, so the same check serves parameters from 1e-300 to 1e300.
        EXPECT_NEAR(x->hit.t, c.t, 1e-14 * std::fabs(c.t));
        EXPECT_EQ(x->hit.point, l.eval_point(x->hit.t));
        // Rounding in the signed distance grows with the distance from the plane's origin, so the
        // bound grows with it.
        EXPECT_LE(std::fabs(signed_distance(p, x->hit.point)), 1e-15 * distance(x->hit.point, c.plane_origin));
    }
}

// The expected t is the height over the plane divided by the negated slope of the unit direction:
// in "slanted" the origin is 6 above and the slope is 1/√3, hence -6√3. A slant of 1e-13 is
// parallel under kTol but crosses at -1e13 under kExact. Where the quotient would be 1e600, past
// the range of double, the result must be parallel instead of an infinite parameter.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LinePlaneCases,
    ::testing::Values(
        LinePlaneCase{"square", P(1, 2, 5), V(0, 0, -1), P(0, 0, 0), V(0, 0, 1), kTol, "point", 5.0},
        LinePlaneCase{"slanted", P(0, 0, 3), V(1, 1, 1), P(0, 0, -3), V(0, 0, 1), kTol, "point", -6.0 * std::sqrt(3.0)},
        LinePlaneCase{"parallel", P(0, 0, 1), V(1, 2, 0), P(0, 0, 0), V(0, 0, 1), kTol, "parallel"},
        LinePlaneCase{"in_the_plane", P(3, 4, 0), V(1, 1, 0), P(0, 0, 0), V(0, 0, 1), kTol, "coincident"},
        LinePlaneCase{"within_confusion_of_the_plane", P(3, 4, 5e-8), V(1, 1, 0), P(0, 0, 0), V(0, 0, 1), kTol,
                      "coincident"},
        LinePlaneCase{"parallel_within_the_angle", P(0, 0, 1), V(1, 0, kSlant), P(0, 0, 0), V(0, 0, 1), kTol,
                      "parallel"},
        LinePlaneCase{"in_the_plane_within_the_angle", P(0, 0, 0), V(1, 0, kSlant), P(0, 0, 0), V(0, 0, 1), kTol,
                      "coincident"},
        LinePlaneCase{"slant_beyond_a_zero_angle", P(0, 0, 1), V(1, 0, kSlant), P(0, 0, 0), V(0, 0, 1), kExact, "point",
                      -1.0 / kSlant},
        LinePlaneCase{"crossing_beyond_the_double_range", P(0, 0, 1e300), V(1, 0, 1e-300), P(0, 0, 0), V(0, 0, 1),
                      kExact, "parallel"},
        LinePlaneCase{"huge", P(1e300, -1e300, 1e300), V(0, 0, 1), P(0, 0, -1e300), V(0, 0, 1), kTol, "point", -2e300},
        LinePlaneCase{"tiny", P(0, 0, 1e-300), V(0, 1, 1), P(0, 0, 0), V(0, 0, 1), kExact, "point",
                      -std::sqrt(2.0) * 1e-300},
        LinePlaneCase{"tiny_gap_parallel", P(0, 0, 1e-300), V(0, 1, 0), P(0, 0, 0), V(0, 0, 1), kExact, "parallel"},
        LinePlaneCase{"tiny_gap_within_confusion", P(0, 0, 1e-300), V(0, 1, 0), P(0, 0, 0), V(0, 0, 1), kTol,
                      "coincident"}),
    ParamName{});

// A line with its origin within `scale` of the plane origin; one in four runs
// along the plane, at most `scale` from it.
struct Pair {
    Line3D line;
    Plane plane;
};
Pair random_pair(SampleSource& src, double scale) {
    const Point3D o = P(0, 0, 0) + src.vector(scale);
    // Very short vectors are redrawn so that the normal and the direction stay well defined once
    // scaled to unit length.
    Vector3D n = src.vector(1.0);
    while (magnitude(n) < 0.1) n = src.vector(1.0);
    Vector3D d = src.vector(1.0);
    // Subtracting the part along n leaves d in the plane: n = (0, 0, 2) and d = (1, 0, 1) give d =
    // (1, 0, 0). If what remains is too short, the redraw below replaces it with a direction that
    // is not projected.
    if (src.chance(0.25)) d = d - (dot(d, n) / dot(n, n)) * n;
    while (magnitude(d) < 0.1) d = src.vector(1.0);
    Point3D origin = o + src.vector(scale);
    // The cross product is perpendicular to n, so this origin lies in the plane; together with a
    // projected direction it yields a coincident line.
    if (src.chance(0.1)) origin = o + cross(n, d) * (src.uniform(-1.0, 1.0) * scale);
    return {line(origin, d), plane(o, n)};
}

TEST(LinePlaneOracle, CrossingLiesOnBothAndAScanAgrees) {
    SampleSource src(2025);
    // At the outer scales the square of a length underflows to 0 or overflows to infinity, so a
    // solver that squares lengths would fail here.
    for (const double scale : {0x1p-600, 1e-7, 1.0, 1e7, 0x1p600}) {
        // The confusion is a length and follows the scale; the angular tolerance has no unit and
        // stays fixed.
        const Tolerance tol{1e-7 * scale, 1e-12, 1e-9};
        for (int i = 0; i < 400; ++i) {
            const auto [l, p] = random_pair(src, scale);
            const LinePlaneIntersection r = intersect(l, p, tol);
            const auto* x = std::get_if<Crossing>(&r);
            if (x != nullptr) {
                EXPECT_EQ(x->hit.point, l.eval_point(x->hit.t));
                // The rounding error of the point grows with the distance travelled along the
                // line, so the bound does too.
                const double extent = std::fabs(x->hit.t) + scale;
                EXPECT_LE(std::fabs(signed_distance(p, x->hit.point)), 1e-14 * extent)
                    << "scale " << scale << " #" << i;
            } else if (std::holds_alternative<intersection::Coincident>(r)) {
                EXPECT_LE(std::fabs(signed_distance(p, l.origin())), tol.confusion * (1 + 1e-9))
                    << "scale " << scale << " #" << i;
            }
            // The signed distance sampled along 8 scales of the line either
            // side of its origin: a sign change clear of the plane brackets the
            // one crossing, and a crossing well inside has one.
            const double reach = 8.0 * scale;
            const auto height = [&](double t) { return signed_distance(p, l.eval_point(t)); };
            const std::vector<SignChange> changes = sign_changes(height, -reach, reach, 512, tol.confusion);
            for (const SignChange& c : changes) {
                // A line running along the plane can change sign by rounding alone, so only clear
                // changes demand a crossing.
                if (!c.clear) continue;
                // Fatal, because x is dereferenced in the next two checks.
                ASSERT_NE(x, nullptr) << "a crossing in [" << c.a << ", " << c.b << "] missed; scale " << scale;
                EXPECT_GE(x->hit.t, c.a - 1e-9 * reach);
                EXPECT_LE(x->hit.t, c.b + 1e-9 * reach);
            }
            // This is the converse check. Both ends must be clear of the plane, since a very
            // gentle slope can keep all the samples within confusion.
            if (x != nullptr && std::fabs(x->hit.t) < 0.9 * reach && std::fabs(height(-reach)) > tol.confusion &&
                std::fabs(height(reach)) > tol.confusion) {
                EXPECT_FALSE(changes.empty())
                    << "a crossing at " << x->hit.t << " with no sign change; scale " << scale;
            }
        }
    }
}

TEST(LinePlaneTolerance, NaNOrNegativeActsAsZero) {
    SampleSource src(77);
    for (int i = 0; i < 300; ++i) {
        const auto [l, p] = random_pair(src, i % 2 == 0 ? 1.0 : 1e-7);
        for (const ToleranceAsZero& t : kTolerancesAsZero) {
            // Whole results are compared exactly, so both the kind and the numbers must agree.
            EXPECT_EQ(intersect(l, p, t.given), intersect(l, p, t.acts_as)) << "#" << i;
        }
    }
    // Neither tol nor kind is read here, so both are left out. The first line is only 1e-13 off
    // the plane, where even a small angular tolerance changes the kind; the second lies exactly in
    // it.
    for (const LinePlaneCase& c : {LinePlaneCase{"", P(0, 0, 0), V(1, 0, kSlant), P(0, 0, 0), V(0, 0, 1)},
                                   LinePlaneCase{"", P(0, 0, 0), V(1, 0, 0), P(0, 0, 0), V(0, 0, 1)}}) {
        const Line3D l = line(c.origin, c.direction);
        const Plane p = plane(c.plane_origin, c.normal);
        for (const ToleranceAsZero& t : kTolerancesAsZero) {
            EXPECT_EQ(intersect(l, p, t.given), intersect(l, p, t.acts_as));
        }
    }
}

}  // namespace
}  // namespace tavrilon::itest
