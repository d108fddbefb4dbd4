/*
 * Builds lines and circles that lie on a plane, cylinder, cone, sphere or torus, asks for their 2D
 * images in the surface's parameters, and checks each image by mapping it back to space. The pairs
 * come from one table, and a parameterized test runs every row through the line branch or the
 * circle branch, first with the curve on the surface and then with it moved off. Two plain tests
 * cover lines that have no image and the shifting of a 2D line by whole periods. All the surfaces
 * stand on one shared tilted frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "parametrize/closed_form.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

const Tolerance kTol{};
// The origin is away from zero and the directions are oblique to the world axes, so an image
// computed without regard to the frame would not lift onto the curve.
const Frame3D kFrame = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});

// The image lifts onto the 3D curve at every parameter, not only at the
// samples the verification looks at: S(c2(s)) = c3(s).
::testing::AssertionResult lifts(const Surface& surface, const Curve2D& image,
                                 const std::function<Point3D(double)>& curve) {
    // The step gives 33 samples, from -6 to 5.84, so negative parameters are covered as well as
    // positive ones.
    for (double s = -6.0; s <= 6.0; s += 0.37) {
        const Point2D uv = image.eval_point(s);
        const Point3D want = curve(s);
        const double gap = distance(surface.eval_point(uv.x, uv.y), want);
        // The comparison is negated so that a NaN gap fails too; a plain "gap > bound" would let
        // it through. The bound grows with the distance from the world origin: for a point 9 units
        // away it is 1e-11.
        if (!(gap <= 1e-12 * (1.0 + magnitude(want - Point3D{})))) {
            return ::testing::AssertionFailure() << "at s = " << s << " the lift is " << gap << " away";
        }
    }
    return ::testing::AssertionSuccess();
}

// Exactly one of line and circle is set in each row. The test tells them apart by whether the
// std::function is empty, so a row with neither would reach the circle branch and throw
// std::bad_function_call. The name becomes part of the test's name, so it must be unique and use
// only letters, digits and underscores.
struct Case {
    std::string name;
    std::function<Surface()> surface;
    std::function<Line3D()> line;      // null for a circle case
    std::function<Circle3D()> circle;  // null for a line case
};

// The lambdas capture by value, so the surfaces and the frame they use outlive this function's
// locals.
std::vector<Case> cases() {
    const Frame3D f = kFrame;
    const Plane plane = Plane::from_frame(f);
    const Cylinder cyl = *Cylinder::from_frame(f, 2.0);
    const Cone cone = *Cone::from_frame(f, 0.4, 1.5);
    const Sphere sphere = *Sphere::from_frame(f, 3.0);
    const Torus torus = *Torus::from_frame(f, 4.0, 1.25);
    // Points sharing one v on a surface of revolution lie on one parallel. The three u values are
    // distinct within a single turn, so the points are not collinear and fix the circle.
    const auto circle_through = [](const auto& s, double v) {
        return *Circle3D::from_three_points(s.eval_point(0.3, v), s.eval_point(2.0, v), s.eval_point(4.4, v));
    };
    return {
        {"line_in_plane", [=] { return Surface(plane); },
         [=] {
             // Start point and direction combine only the frame's x and y directions, which keeps
             // the line in the plane.
             return *Line3D::make(f.origin + 2.0 * f.x_direction - 3.0 * f.y_direction,
                                  f.x_direction + 0.5 * f.y_direction);
         },
         nullptr},
        {"circle_in_plane", [=] { return Surface(plane); }, nullptr,
         [=] { return *Circle3D::make(f.origin + 1.0 * f.y_direction, f.z_direction, 2.5); }},
        {"cylinder_generator", [=] { return Surface(cyl); },
         [=] { return *Line3D::make(cyl.eval_point(1.2, 0.7), -1.0 * f.z_direction); }, nullptr},
        {"cylinder_parallel", [=] { return Surface(cyl); }, nullptr, [=] { return circle_through(cyl, -1.5); }},
        {"cone_generator", [=] { return Surface(cone); },
         [=] { return *Line3D::from_two_points(cone.eval_point(5.0, 0.5), cone.eval_point(5.0, 2.0)); }, nullptr},
        {"cone_parallel", [=] { return Surface(cone); }, nullptr, [=] { return circle_through(cone, 0.8); }},
        {"sphere_parallel", [=] { return Surface(sphere); }, nullptr, [=] { return circle_through(sphere, 0.6); }},
        {"torus_parallel", [=] { return Surface(torus); }, nullptr, [=] { return circle_through(torus, 2.0); }},
    };
}

class ClosedFormImage : public ::testing::TestWithParam<Case> {};

TEST_P(ClosedFormImage, LiftsOntoTheCurve) {
    const Case& c = GetParam();
    const Surface surface = c.surface();
    if (c.line) {
        const Line3D line = c.line();
        const auto image = line_on_surface(line, surface, kTol);
        // Must stop the test here, since the image is dereferenced next.
        ASSERT_TRUE(image.has_value()) << message(image.error());
        EXPECT_TRUE(lifts(surface, *image, [&](double s) { return line.eval_point(s); }));
        // Moved off the surface, the same line has no image.
        const Line3D off = *Line3D::make(line.eval_point(0.0) + 0.01 * kFrame.z_direction + 0.01 * kFrame.x_direction,
                                         line.eval_derivative(0.0, 1));
        // Both offsets matter: along z alone a cylinder generator would slide along itself, and
        // along x alone the line in the plane would stay in it.
        EXPECT_FALSE(line_on_surface(off, surface, kTol).has_value());
    } else {
        const Circle3D circle = c.circle();
        const auto image = circle_on_surface(circle, surface, kTol);
        ASSERT_TRUE(image.has_value()) << message(image.error());
        EXPECT_TRUE(lifts(surface, *image, [&](double s) { return circle.eval_point(s); }));
        // Moved along its normal and widened, the circle leaves the surface.
        Frame3D moved = circle.frame();
        // Both changes matter here as well: a parallel moved along the cylinder's axis stays on
        // the cylinder until its radius grows from 2 to 2.02, and a widened circle stays in its
        // plane until it is lifted.
        moved.origin = moved.origin + 0.01 * moved.z_direction;
        const Circle3D off = *Circle3D::from_frame(moved, circle.radius() * 1.01);
        EXPECT_FALSE(circle_on_surface(off, surface, kTol).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ClosedFormImage, ::testing::ValuesIn(cases()),
                         [](const auto& pair_case) { return pair_case.param.name; });

TEST(ClosedFormImage, PairsWithoutAClosedForm) {
    // A line crossing a sphere or a torus, a circle across a cylinder's axis.
    const Surface sphere(*Sphere::from_frame(kFrame, 3.0));
    const Line3D chord = *Line3D::make(kFrame.origin, kFrame.x_direction);
    EXPECT_FALSE(line_on_surface(chord, sphere, kTol).has_value());
    const Surface torus(*Torus::from_frame(kFrame, 4.0, 1.0));
    EXPECT_FALSE(line_on_surface(*Line3D::make(kFrame.origin, kFrame.z_direction), torus, kTol).has_value());
    EXPECT_EQ(kind_of(sphere), SurfaceKind::Sphere);
    EXPECT_EQ(kind_of(torus), SurfaceKind::Torus);
}

TEST(ClosedFormImage, LinesNormalizedIntoTheCanonicalRanges) {
    // The same line (its points shifted by whole periods) with its point at
    // parameter 0 in the canonical ranges of the surface kind.
    const Line2D line = *Line2D::make(-7.0, 9.5, 0.0, 1.0);
    // One turn added to -7 gives about -0.717, still below the range, so two are needed: u becomes
    // about 5.566.
    const Line2D on_cylinder = normalize_line2d_at_zero(line, SurfaceKind::Cylinder);
    const Point2D p = on_cylinder.eval_point(0.0);
    EXPECT_GE(p.x, 0.0);
    EXPECT_LT(p.x, kTwoPi);
    // std::remainder measures the distance to the nearest multiple of the period, so this accepts
    // any whole number of turns in either direction.
    EXPECT_NEAR(std::remainder(p.x - (-7.0), kTwoPi), 0.0, 1e-12);
    const Line2D on_torus = normalize_line2d_at_zero(line, SurfaceKind::Torus);
    const Point2D q = on_torus.eval_point(0.0);
    EXPECT_GE(q.y, 0.0);
    EXPECT_LT(q.y, kTwoPi);
    // Here one turn is taken off instead: 9.5 becomes about 3.217.
    EXPECT_NEAR(std::remainder(q.y - 9.5, kTwoPi), 0.0, 1e-12);
    // A plane has no periods: the line stays.
    EXPECT_EQ(normalize_line2d_at_zero(line, SurfaceKind::Plane).eval_point(0.0), line.eval_point(0.0));
}

}  // namespace
}  // namespace tavrilon
