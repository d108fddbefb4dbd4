// Library internals of the analytic surfaces that Python cannot reach: the
// derivative-order contract, the closed-form helpers, exact frames built by
// the constructors and the Surface variant's dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "values/internal_failure.hpp"
#include "surfaces/analytic/revolution_inverse.hpp"
#include "surfaces/surface_support.hpp"
#include "surfaces/surface.hpp"
#include "test_support.hpp"
#include "values/transform.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double kPi = 3.141592653589793;
const Tolerance kTol{};

// Calls eval_derivative on the shape held by the variant and returns the text of the
// InternalFailure it throws, or an empty string if it returns normally. Any other exception passes
// through and fails the test.
std::string order_failure(const Surface& s, std::uint32_t du, std::uint32_t dv) {
    try {
        std::visit([&](const auto& shape) { (void)shape.eval_derivative(0.3, 0.4, du, dv); }, s.variant());
    } catch (const InternalFailure& e) {
        return e.what();
    }
    return "";
}

// The order is relied on below: tests index the result as 0 plane, 1 cylinder, 2 cone, 3 sphere, 4
// torus, and std::get throws if the shape at an index is of another type.
std::vector<Surface> sample_surfaces() {
    const Frame3D f = *Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0});
    return {Plane::from_frame(f), *Cylinder::from_frame(f, 2.0), *Cone::from_frame(f, -0.6, 1.5),
            *Sphere::from_frame(f, 3.0), *Torus::from_frame(f, 4.0, 1.25)};
}

// The errors are built from their numbers, so moving an enumerator changes the message found here
// even if every name still compiles.
TEST(SurfaceErrors, MessagesInDeclarationOrder) {
    EXPECT_EQ(message(PlaneConstructionError{0}), "normal has zero length");
    EXPECT_EQ(message(PlaneConstructionError{4}), "an input is NaN or infinite");
    EXPECT_EQ(message(CylinderConstructionError{1}), "axis direction has zero length");
    EXPECT_EQ(message(ConeConstructionError{2}), "the two points are confused");
    EXPECT_EQ(message(ConeConstructionError{3}), "semi-angle is null or a right angle");
    EXPECT_EQ(message(SphereConstructionError{0}), "radius is negative");
    EXPECT_EQ(message(TorusConstructionError{1}), "normal has zero length");
}

// Covers both sides of the accepted range for each shape. In 32 bits 4294967295 + 1 would come to
// 0 and draw the message for order (0, 0), so the exact text also shows which check was taken.
TEST(DerivativeOrder, OutsideTheContractIsAnInternalFailure) {
    for (const Surface& s : sample_surfaces()) {
        EXPECT_EQ(order_failure(s, 0, 0),
                  "eval_derivative: du + dv must be >= 1 (use eval_point for the (0, 0) order)");
        EXPECT_EQ(order_failure(s, 2, 1), "eval_derivative: order du=2, dv=1 is not supported (du + dv must be <= 2)");
        // The sum is taken without wrapping around.
        EXPECT_EQ(order_failure(s, 4294967295u, 1),
                  "eval_derivative: order du=4294967295, dv=1 is not supported (du + dv must be <= 2)");
        // These are all the orders whose sum is 1 or 2; the empty string means that nothing was
        // thrown.
        for (auto [du, dv] : {std::pair{1u, 0u}, {0u, 1u}, {2u, 0u}, {1u, 1u}, {0u, 2u}}) {
            EXPECT_EQ(order_failure(s, du, dv), "");
        }
    }
}

// The free helpers differ from the shapes' eval_derivative: an order they have no formula for
// gives the zero vector instead of an exception. That includes (0, 0), which does not fall back to
// the point.
TEST(ClosedForm, DerivativeRoutinesGiveZeroOutsideTheOrders) {
    const Frame3D f = Frame3D::world();
    for (auto [du, dv] : {std::pair{0u, 0u}, {3u, 0u}, {1u, 2u}, {0u, 3u}}) {
        EXPECT_EQ(sphere_derivative(f, du, dv, 2.0, 0.3, 0.4), (Vector3D{}));
        EXPECT_EQ(torus_derivative(f, du, dv, 3.0, 1.0, 0.3, 0.4), (Vector3D{}));
    }
}

// The arguments after the point are the reference radius and the semi-angle. The height of the
// point relative to the apex decides whether u is the point's own angle or the one half a turn
// away.
TEST(ConeParameters, AxisApexAndNappes) {
    const Frame3D f = Frame3D::world();
    const double a = 0.5;
    // Near the axis u is 0 whatever the height.
    for (double h : {-5.0, 0.0, 7.0}) {
        EXPECT_EQ(cone_parameters(f, {9e-10, -9e-10, h}, 1.0, a).first, 0.0);
    }
    // The apex projects onto itself.
    const double apex_h = -1.0 / std::tan(a);
    const auto [u, v] = cone_parameters(f, {0, 0, apex_h}, 1.0, a);
    EXPECT_EQ(u, 0.0);
    // v is the foot's position along the slant, h cos a + (distance from axis - R) sin a. At the
    // apex h = -cos a / sin a, so v = -cos² a / sin a - sin a = -1 / sin a.
    EXPECT_NEAR(v, -1.0 / std::sin(a), 1e-15);
    // Below the apex the opposite angle is taken.
    EXPECT_NEAR(cone_parameters(f, {1, 0, apex_h - 1}, 1.0, a).first, kPi, 1e-15);
    EXPECT_EQ(cone_parameters(f, {1, 0, apex_h + 1}, 1.0, a).first, 0.0);
    // -R == tan a * H (the apex's height) counts as the reference side: with
    // R = 0 a point beside the apex keeps its own angle, for H = +0 and -0.
    EXPECT_EQ(cone_parameters(f, {1, 0, 0.0}, 0.0, a), (SurfaceParameters{0.0, std::sin(a)}));
    EXPECT_EQ(cone_parameters(f, {1, 0, -0.0}, 0.0, a).first, 0.0);
    // The switch has no tolerance: a height of -1e-300 is already below the apex, and u turns by
    // half a turn.
    EXPECT_EQ(cone_parameters(f, {1, 0, -1e-300}, 0.0, a).first, kPi);
    // A comparison with NaN keeps the reference side.
    EXPECT_EQ(cone_parameters(f, {1, 0, -50}, kNaN, a).first, 0.0);
}

// For the point at x = 0.5 the tube centres are at x = 1 and x = -1, at distances 0.5 and 1.5.
// With a minor radius of 3 the surface is 2.5 away by the near centre but only 1.5 by the far one,
// so u is π. Seen from that centre the point lies towards the axis, so v is π too.
TEST(TorusParameters, OppositeTubeOnlyWhenMajorBelowMinor) {
    const Frame3D f = Frame3D::world();
    const auto [u, v] = torus_parameters(f, {0.5, 0, 0}, 1.0, 3.0);
    EXPECT_NEAR(u, kPi, 1e-15);
    EXPECT_NEAR(v, kPi, 1e-15);
    // With the major radius the larger, the point sits in the hole and keeps its own angle; it
    // lies on the axis side of the tube centre at x = 3, so v is π.
    EXPECT_EQ(torus_parameters(f, {0.5, 0, 0}, 3.0, 1.0), (SurfaceParameters{0.0, kPi}));
    // Equal distances keep the point's own angle; u0 + pi = 2pi wraps to 0.
    EXPECT_EQ(torus_parameters(f, {0, 0, 1}, 0.0, 2.0).first, 0.0);
    // The mirror image of the first case: the point's own angle is π to double precision, and half
    // a turn more is a full one. The result must be 0, as u stays below 2π.
    const auto [u2, v2] = torus_parameters(f, {-0.5, -1e-300, 0}, 1.0, 3.0);
    EXPECT_EQ(u2, 0.0);
    EXPECT_NEAR(v2, kPi, 1e-15);
}

// The equation is ax + by + cz + d = 0, and in these cases the origin is where the plane crosses a
// coordinate axis: z = 5 for z - 5 = 0, x = -2 for 2x + 4 = 0, and z = 3 for x + y + z - 3 = 0.
// The frame directions are compared exactly, so the choice of x direction is pinned as well.
TEST(PlaneFrames, FromCoefficientsAndThreePoints) {
    const Plane p = *Plane::from_coefficients(0, 0, 1, -5);
    EXPECT_EQ(p.frame().origin, (Point3D{0, 0, 5}));
    EXPECT_EQ(p.frame().x_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(p.frame().y_direction, (Vector3D{-1, 0, 0}));
    const Plane q = *Plane::from_coefficients(2, 0, 0, 4);
    EXPECT_EQ(q.frame().origin, (Point3D{-2, 0, 0}));
    EXPECT_EQ(q.frame().z_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(q.frame().x_direction, (Vector3D{0, 0, -1}));
    EXPECT_EQ(q.frame().y_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(Plane::from_coefficients(1, 1, 1, -3)->frame().origin, (Point3D{0, 0, 3}));
    // -d / c overflows.
    EXPECT_EQ(Plane::from_coefficients(0, 0, 1e-300, 1e300).error(), PlaneConstructionError::DegenerateEquation);
    EXPECT_TRUE(is_right_handed_unit(Plane::from_coefficients(1, -2, 3, 4)->frame()));
    // a^2 + b^2 + c^2 overflows although every coefficient is finite.
    const Plane huge = *Plane::from_coefficients(1e300, -2e300, 3e300, 4e300);
    EXPECT_TRUE(is_right_handed_unit(huge.frame()));
    EXPECT_EQ(huge.frame().origin, (Point3D{0, 0, -4e300 / 3e300}));
    // 1e200 squared overflows too, yet the normal must come out as an exact unit vector.
    EXPECT_EQ(Plane::from_coefficients(1e200, 0, 0, 1)->frame().z_direction, (Vector3D{1, 0, 0}));

    // The first point is the origin and the second sets the x direction. The normal is the cross
    // product of the two edges, (2, 0, 0) x (0, 4, 0) = (0, 0, 8), made unit length, so swapping
    // the last two points would turn it round.
    const Plane t = *Plane::from_three_points({1, 1, 1}, {3, 1, 1}, {1, 5, 1});
    EXPECT_EQ(t.frame().origin, (Point3D{1, 1, 1}));
    EXPECT_EQ(t.frame().x_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(t.frame().z_direction, (Vector3D{0, 0, 1}));
    EXPECT_EQ(Plane::from_three_points({0, 0, 0}, {1, 0, 0}, {kNaN, 1, 0}).error(), PlaneConstructionError::NonFinite);
}

TEST(ConeFrames, FromTwoPointsUsesTheNegatedSwapHint) {
    const Cone c = *Cone::from_two_points_and_radii({0, 0, 0}, {0, 0, 1}, 1, 2);
    // The radius grows by 1 over a height of 1, so the angle is π/4.
    EXPECT_EQ(c.semi_angle(), 0.7853981633974483);
    EXPECT_EQ(c.ref_radius(), 1.0);
    EXPECT_EQ(c.frame().x_direction, (Vector3D{0, -1, 0}));
    EXPECT_EQ(c.frame().y_direction, (Vector3D{1, 0, 0}));
    // The tangent of the double nearest π/4 is just under 1, so the apex lands one rounding step
    // below -1. The exact comparison holds the arithmetic to that result.
    EXPECT_EQ(c.apex(), (Point3D{0, 0, -1.0000000000000002}));
    const Cone d = *Cone::from_two_points_and_radii({0, 0, 0}, {3, 0, 0}, 2, 1);
    EXPECT_EQ(d.frame().x_direction, (Vector3D{0, 0, 1}));  // y smallest: (-z_z, 0, z_x)
    // The radius shrinks from 2 to 1 along the axis, which the sign of the angle records.
    EXPECT_LT(d.semi_angle(), 0.0);
    // The section through p2 lies at v = |p2 - p1| / cos a with radius r2.
    const Point3D q = d.eval_point(0.7, 3.0 / std::cos(d.semi_angle()));
    EXPECT_NEAR(q.x, 3.0, 1e-14);
    EXPECT_NEAR(std::hypot(q.y, q.z), 1.0, 1e-14);
}

TEST(SurfaceVariant, BoundsAndPeriods) {
    const auto all = sample_surfaces();
    EXPECT_EQ(all[0].u_bounds(), (std::pair{-kInf, kInf}));
    EXPECT_EQ(all[0].v_bounds(), (std::pair{-kInf, kInf}));
    EXPECT_FALSE(all[0].u_period() || all[0].v_period());
    // The cylinder and the cone: a full turn around, unlimited along the generator.
    for (int i : {1, 2}) {
        EXPECT_EQ(all[i].u_bounds(), (std::pair{0.0, kTwoPi}));
        EXPECT_EQ(all[i].v_bounds(), (std::pair{-kInf, kInf}));
        EXPECT_EQ(all[i].u_period(), kTwoPi);
        EXPECT_FALSE(all[i].v_period());
    }
    // Latitude stops at the poles, a quarter turn either side of the equator, and so has no
    // period.
    EXPECT_EQ(all[3].v_bounds(), (std::pair{-1.5707963267948966, 1.5707963267948966}));
    EXPECT_EQ(all[3].u_period(), kTwoPi);
    EXPECT_FALSE(all[3].v_period());
    EXPECT_EQ(all[4].u_bounds(), all[4].v_bounds());
    EXPECT_EQ(all[4].u_period(), kTwoPi);
    EXPECT_EQ(all[4].v_period(), kTwoPi);
}

// Compares Surface with the shape inside it by exact equality, so both have to run the same
// arithmetic. The parameters go a little outside 0 to 2π in u, and eval_d1 must match the separate
// calls for the point and each first partial.
TEST(SurfaceVariant, DispatchMatchesTheShapes) {
    Random rng(7);
    for (const Surface& s : sample_surfaces()) {
        for (int k = 0; k < 50; ++k) {
            const double u = rng.uniform(-1, 7);
            const double v = rng.uniform(-1.5, 1.5);
            const Point3D p = rng.point();
            std::visit(
                [&](const auto& shape) {
                    EXPECT_EQ(s.eval_point(u, v), shape.eval_point(u, v));
                    EXPECT_EQ(s.project_point(p, kTol), shape.project_point(p, kTol));
                    EXPECT_EQ(s.contains(p, kTol), shape.contains(p, kTol));
                    const SurfaceD1 d1 = s.eval_d1(u, v);
                    EXPECT_EQ(d1.point, shape.eval_point(u, v));
                    EXPECT_EQ(d1.su, shape.eval_derivative(u, v, 1, 0));
                    EXPECT_EQ(d1.sv, shape.eval_derivative(u, v, 0, 1));
                },
                s.variant());
        }
        const std::vector<SurfaceParameters> uvs{{0.1, 0.2}, {1.0, -0.5}};
        // The batch call returns its points in the order of the parameters.
        EXPECT_EQ(s.eval_points(uvs), (std::vector<Point3D>{s.eval_point(0.1, 0.2), s.eval_point(1.0, -0.5)}));
    }
}

TEST(SurfaceVariant, SphereContainmentEntryPointsAgree) {
    // The sphere's own test and the one generic code reaches through Surface,
    // for points at, inside and outside the surface and tolerances around
    // their distance.
    const Sphere s = *Sphere::from_frame(*Frame3D::make({1, -2, 0.5}, {0.3, -0.4, 0.8}, {1, 0, 0}), 3.0);
    const Surface generic(s);
    Random rng(19);
    int inside = 0;
    for (int k = 0; k < 200; ++k) {
        // k % 3 leaves every third point on the surface and moves the others off it by a random
        // vector, taken once or twice.
        const Point3D p = s.eval_point(rng.uniform(0, 7), rng.uniform(-1.6, 1.6)) + rng.vector(0.5) * (k % 3);
        const double d = s.project_point(p, Tolerance{0.0, 1e-12, 1e-9}).distance;
        // The tolerances bracket the point's own distance closely, where two different comparisons
        // would first disagree; infinity and NaN are the extremes.
        for (double confusion : {0.0, d * 0.999, d, d * 1.001, 1e-7, kInf, kNaN}) {
            const Tolerance tol{confusion, 1e-12, 1e-9};
            EXPECT_EQ(generic.contains(p, tol), s.contains(p, tol));
            inside += s.contains(p, tol) ? 1 : 0;
        }
    }
    // Guards against agreement that only comes from refusing everything. The infinite tolerance
    // can account for at most 200 hits, one per point, so some finite tolerance must accept as
    // well.
    EXPECT_GT(inside, 200);
    // The centre is exactly one radius, 3, from the surface, so the limit itself counts as
    // contained.
    EXPECT_EQ(generic.contains(s.center(), Tolerance{3.0, 1e-12, 1e-9}), true);
    EXPECT_EQ(generic.contains(s.center(), Tolerance{2.9, 1e-12, 1e-9}), false);
}

TEST(SurfaceVariant, ConeBelowApexTurnsTheUTangent) {
    const Cone c = *Cone::from_frame(Frame3D::world(), 0.5, 1.0);
    // One unit of slant beyond the apex. The signed radius there is 1 + v sin a = -sin 0.5, about
    // -0.48, and the u tangent is that radius times rho_prime, so it points the opposite way.
    const double below = -1.0 / std::sin(0.5) - 1.0;
    const SurfaceD1 d1 = Surface(c).eval_d1(0.3, below);
    const Vector3D rho_prime{-std::sin(0.3), std::cos(0.3), 0};
    EXPECT_LT(dot(d1.su, rho_prime), 0.0);
}

// A scale of zero leaves the frame's directions without length, which each shape reports through
// its own error type: a null normal for the plane and torus, a null direction for the others. The
// other transform multiplies 1e308 by 1e10, beyond the double range, and is reported as
// non-finite.
TEST(Transformed, FrameFailuresAndScaledLengths) {
    const Transform collapse = Transform::scaling({1, 2, 3}, 0.0);
    const Transform blow_up = Transform::scaling({0, 0, 0}, 1e308).then(Transform::scaling({0, 0, 0}, 1e10));
    const auto all = sample_surfaces();
    EXPECT_EQ(std::get<Plane>(all[0].variant()).transformed(collapse).error(), PlaneConstructionError::NullNormal);
    EXPECT_EQ(std::get<Cylinder>(all[1].variant()).transformed(collapse).error(), CylinderConstructionError::NullDirection);
    EXPECT_EQ(std::get<Cone>(all[2].variant()).transformed(collapse).error(), ConeConstructionError::NullDirection);
    EXPECT_EQ(std::get<Sphere>(all[3].variant()).transformed(collapse).error(), SphereConstructionError::NullDirection);
    EXPECT_EQ(std::get<Torus>(all[4].variant()).transformed(collapse).error(), TorusConstructionError::NullNormal);
    EXPECT_EQ(std::get<Torus>(all[4].variant()).transformed(blow_up).error(), TorusConstructionError::NonFinite);
    // Lengths scale by the factor alone, whatever the fixed point: 4 becomes 8 and 1.25 becomes
    // 2.5, both exact in binary.
    const Torus doubled = *std::get<Torus>(all[4].variant()).transformed(Transform::scaling({5, 5, 5}, 2.0));
    EXPECT_EQ(doubled.major_radius(), 8.0);
    EXPECT_EQ(doubled.minor_radius(), 2.5);
}

}  // namespace
}  // namespace tavrilon
