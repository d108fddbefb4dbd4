/*
 * Checks lines against spheres, cylinders, cones and circles in the plane. Fixed cases pin down
 * the kind of result and the order of the hits, above all at the borders between empty, tangent
 * and two points, and for lines parallel to an axis or a generator. check_line_surface then serves
 * the random sweep: it collects the reported parameters, holds each to the surface, and hands them
 * to a scan of the signed distance that looks for missed crossings. A last case lets a cone's apex
 * run out of the range of double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "intersect/closed_form/line_quadric.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

using LP = LinePoint<Point3D>;

TEST(LineSphere, ThroughCentreGivesBothPointsSmallerFirst) {
    const Sphere s = sphere(P(1, 2, 3), 2.0);
    const Line3D l = line(P(-4, 2, 3), V(1, 0, 0));
    const auto& two = as<intersection::TwoPoints>(intersect(l, s, kTol));
    // The line enters the sphere at x = -1 and leaves it at x = 3, which is 3 and 7 from its
    // origin at x = -4.
    EXPECT_NEAR(two.first.t, 3.0, 1e-12);
    EXPECT_NEAR(two.second.t, 7.0, 1e-12);
    EXPECT_EQ(two.first.point, l.eval_point(two.first.t));
}

struct BandCase {
    double offset;  // distance from the centre minus the radius, in confusions
    std::string_view kind;
};

class LineSphereBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(LineSphereBand, TangentWithinHalfConfusionEitherSide) {
    const BandCase c = GetParam();
    const Sphere s = sphere(P(0, 0, 0), 1.0);
    // The line passes the centre at this height, closest at t = 5. At offset -0.5 the half chord
    // is about √kConf, far longer than kConf, so the two points merge because of the chord's depth
    // and not its length.
    const double h = 1.0 + c.offset * kConf;
    const Line3D l = line(P(-5, h, 0), V(1, 0, 0));
    const auto r = intersect(l, s, kTol);
    EXPECT_EQ(kind_of(r), c.kind);
    if (c.kind == "tangent") {
        const auto& t = as<intersection::Tangent<LP>>(r);
        EXPECT_NEAR(t.hit.t, 5.0, 1e-9);
        EXPECT_TRUE(s.contains(t.hit.point, kTol));
    }
    // The angular field plays no part for a sphere.
    Tolerance wide = kTol;
    wide.angular = 1.5;
    // The result must be identical, even with an angular tolerance of 1.5 radians.
    EXPECT_EQ(intersect(l, s, wide), r);
}

INSTANTIATE_TEST_SUITE_P(Offsets, LineSphereBand,
                         ::testing::Values(BandCase{0.5, "tangent"}, BandCase{-0.5, "tangent"},
                                           BandCase{0.0, "tangent"}, BandCase{2.0, "empty"},
                                           BandCase{-50.0, "two_points"}));

TEST(LineSphere, ShortChordWithMidpointOnSphereIsTangent) {
    // A chord whose midpoint lies within confusion of the sphere.
    const Sphere s = sphere(P(0, 0, 0), 1000.0);
    // The half chord is about √(2 * 1000 * 0.9 * kConf), so the ends lie far apart compared with
    // kConf, yet the midpoint is only 0.9 * kConf deep.
    const double h = 1000.0 - 0.9 * kConf;
    const auto r = intersect(line(P(0, h, 0), V(1, 0, 0)), s, kTol);
    EXPECT_EQ(kind_of(r), "tangent");
}

TEST(LineCylinder, ParallelToAxis) {
    const Cylinder c = cylinder(P(0, 0, 0), V(0, 0, 1), 2.0);
    EXPECT_EQ(kind_of(intersect(line(P(2, 0, 5), V(0, 0, 1)), c, kTol)), "coincident");
    EXPECT_EQ(kind_of(intersect(line(P(0, -2, 5), V(0, 0, -1)), c, kTol)), "coincident");
    // A parallel line off the surface never meets it, whether outside at 2.5 or inside at 1.
    EXPECT_EQ(kind_of(intersect(line(P(2.5, 0, 5), V(0, 0, 1)), c, kTol)), "empty");
    EXPECT_EQ(kind_of(intersect(line(P(1, 0, 5), V(0, 0, 1)), c, kTol)), "empty");
}

TEST(LineCylinder, CrossingAndTangent) {
    const Cylinder c = cylinder(P(0, 0, 0), V(0, 0, 1), 2.0);
    const auto& two = as<intersection::TwoPoints>(intersect(line(P(-10, 0, 3), V(1, 0, 0)), c, kTol));
    EXPECT_NEAR(two.first.t, 8.0, 1e-12);
    EXPECT_NEAR(two.second.t, 12.0, 1e-12);
    const auto r = intersect(line(P(-10, 2 + 0.4 * kConf, 3), V(1, 0, 0)), c, kTol);
    EXPECT_TRUE(near(as<intersection::Tangent<LP>>(r).hit.point, P(0, 2, 3), 1e-6));
}

TEST(LineCylinder, SmallAngleToAxisGivesPointsFarApart) {
    const Cylinder c = cylinder(P(0, 0, 0), V(0, 0, 1), 1.0);
    // The line must not pass for parallel to the axis: it leaves the unit cylinder at 1 /
    // sin(1e-6), about a million units from its origin.
    const double angle = 1e-6;
    const Line3D l = line(P(0, 0, 0), V(std::sin(angle), 0, std::cos(angle)));
    const auto& two = as<intersection::TwoPoints>(intersect(l, c, kTol));
    EXPECT_NEAR(two.first.t, -1.0 / std::sin(angle), 1e-3);
    EXPECT_NEAR(two.second.t, 1.0 / std::sin(angle), 1e-3);
    EXPECT_LE(surface_distance(c, two.first.point), kConf);
}

TEST(LineCone, GeneratorApexAndNappes) {
    const double alpha = 0.5;
    const Cone k = cone(P(0, 0, 0), V(0, 0, 1), alpha, 1.0);
    const Point3D apex = k.apex();
    // A generator lies on the cone.
    EXPECT_EQ(kind_of(intersect(line(apex, V(std::sin(alpha), 0, std::cos(alpha))), k, kTol)), "coincident");
    // Through the apex at another angle: touching at the apex.
    const auto& t = as<intersection::Tangent<LP>>(intersect(line(apex + V(-1, -1, -1), V(1, 1, 1)), k, kTol));
    EXPECT_TRUE(near(t.hit.point, apex, 1e-6));
    // Along the axis off the apex: both nappes, one point each.
    const auto& two = as<intersection::TwoPoints>(intersect(line(P(0.5, 0, 0), V(0, 0, 1)), k, kTol));
    // The line is 0.5 off the axis, so it meets the cone 0.5 / tan(0.5), about 0.915, before and
    // after the height of the apex.
    EXPECT_LT(dot(two.first.point - apex, V(0, 0, 1)), 0.0);
    EXPECT_GT(dot(two.second.point - apex, V(0, 0, 1)), 0.0);
    EXPECT_LE(surface_distance(k, two.first.point), kConf);
    EXPECT_LE(surface_distance(k, two.second.point), kConf);
    // Parallel to a generator, off the cone: once.
    const auto& one = as<intersection::OnePoint>(
        intersect(line(P(0, 0, 5), V(std::sin(alpha), 0, std::cos(alpha))), k, kTol));
    // Along a generator's direction the square term of the equation vanishes, which leaves one
    // true crossing, reported as OnePoint and not as Tangent.
    EXPECT_LE(surface_distance(k, one.hit.point), 1e-9);
}

TEST(LineCircle2D, TangentAndTwoPoints) {
    const Circle2D c = Circle2D::make(1, 1, 2).value();
    const auto& t = as<intersection::Tangent<LinePoint<Point2D>>>(intersect(Line2D::make(0, 3, 1, 0).value(), c, kTol));
    EXPECT_NEAR(t.hit.point.x, 1.0, 1e-9);
    EXPECT_TRUE(c.contains(t.hit.point, kTol));
    const auto& two = as<intersection::Points<LinePoint<Point2D>>>(
        intersect(Line2D::make(5, 1, -1, 0).value(), c, kTol));
    // Travelling towards -x from x = 5, the line meets the circle at x = 3 and then at x = -1.
    EXPECT_NEAR(two.first.t, 2.0, 1e-12);
    EXPECT_NEAR(two.second.t, 6.0, 1e-12);
}

// Every reported point lies on the surface, and a dense scan of the signed
// distance along the line finds no crossing the solver missed.
template <class S>
void check_line_surface(const Line3D& l, const S& s) {
    const auto r = intersect(l, s, kTol);
    std::vector<double> ts;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // The branches must be resolved at compile time, since the result types have different
            // members. Kinds that match no branch leave ts empty, so the scan then accepts no
            // crossing.
            if constexpr (std::is_same_v<T, intersection::TwoPoints>) {
                ts = {x.first.t, x.second.t};
                EXPECT_LE(x.first.t, x.second.t);
            } else if constexpr (std::is_same_v<T, intersection::OnePoint> ||
                                 std::is_same_v<T, intersection::Tangent<LP>>) {
                ts = {x.hit.t};
            }
        },
        r);
    for (double t : ts) EXPECT_LE(surface_distance(s, l.eval_point(t)), 1e-9) << "t=" << t;
    // On a coincident line the signed distance is only rounding noise around 0, and its sign
    // changes mean nothing.
    if (kind_of(r) == "coincident") return;
    expect_sign_changes_reported([&](double t) { return signed_distance(s, l.eval_point(t)); }, -30.0, 30.0, 4000, ts);
}

TEST(LineQuadricOracle, RandomLinesMissNoCrossing) {
    Random rng(15);
    for (int i = 0; i < 300; ++i) {
        const Line3D l = line(rng.point(3.0), rng.direction());
        check_line_surface(l, sphere(rng.point(2.0), rng.uniform(0.5, 4.0)));
        check_line_surface(l, cylinder(rng.point(2.0), rng.direction(), rng.uniform(0.5, 4.0)));
        // The radius may be drawn close to 0, which brings the apex near the cone's origin.
        check_line_surface(l, cone(rng.point(2.0), rng.direction(), rng.uniform(0.2, 1.3), rng.uniform(0.0, 2.0)));
    }
}

TEST(OutOfRangeGeometry, FarApexGivesNoNaNs) {
    // The apex would be 1e300 / tan(1e-11), about 1e311, away, which overflows to infinity; the
    // result must then be empty and not hits carrying NaN.
    const Cone far = cone(P(0, 0, 0), V(0, 0, 1), 1e-11, 1e300);
    EXPECT_EQ(kind_of(intersect(line(P(0, 0, 0), V(1, 0, 0)), far, kTol)), "empty");
}

}  // namespace
}  // namespace tavrilon::itest
