// The closed-form inverses and derivatives of the surfaces of revolution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "surfaces/analytic/revolution_inverse.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double kPi = 3.141592653589793;

TEST(ClosedForm, DerivativeRoutinesGiveZeroOutsideTheOrders) {
    const Frame3D f = Frame3D::world();
    for (auto [du, dv] : {std::pair{0u, 0u}, {3u, 0u}, {1u, 2u}, {0u, 3u}}) {
        EXPECT_EQ(sphere_derivative(f, du, dv, 2.0, 0.3, 0.4), (Vector3D{}));
        EXPECT_EQ(torus_derivative(f, du, dv, 3.0, 1.0, 0.3, 0.4), (Vector3D{}));
    }
}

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
    EXPECT_NEAR(v, -1.0 / std::sin(a), 1e-15);
    // Below the apex the opposite angle is taken.
    EXPECT_NEAR(cone_parameters(f, {1, 0, apex_h - 1}, 1.0, a).first, kPi, 1e-15);
    EXPECT_EQ(cone_parameters(f, {1, 0, apex_h + 1}, 1.0, a).first, 0.0);
    // -R == tan a * H (the apex's height) counts as the reference side: with
    // R = 0 a point beside the apex keeps its own angle, for H = +0 and -0.
    EXPECT_EQ(cone_parameters(f, {1, 0, 0.0}, 0.0, a), (SurfaceParameters{0.0, std::sin(a)}));
    EXPECT_EQ(cone_parameters(f, {1, 0, -0.0}, 0.0, a).first, 0.0);
    EXPECT_EQ(cone_parameters(f, {1, 0, -1e-300}, 0.0, a).first, kPi);
    // A comparison with NaN keeps the reference side.
    EXPECT_EQ(cone_parameters(f, {1, 0, -50}, kNaN, a).first, 0.0);
}

TEST(TorusParameters, OppositeTubeOnlyWhenMajorBelowMinor) {
    const Frame3D f = Frame3D::world();
    const auto [u, v] = torus_parameters(f, {0.5, 0, 0}, 1.0, 3.0);
    EXPECT_NEAR(u, kPi, 1e-15);
    EXPECT_NEAR(v, kPi, 1e-15);
    EXPECT_EQ(torus_parameters(f, {0.5, 0, 0}, 3.0, 1.0), (SurfaceParameters{0.0, kPi}));
    // Equal distances keep the point's own angle; u0 + pi = 2pi wraps to 0.
    EXPECT_EQ(torus_parameters(f, {0, 0, 1}, 0.0, 2.0).first, 0.0);
    const auto [u2, v2] = torus_parameters(f, {-0.5, -1e-300, 0}, 1.0, 3.0);
    EXPECT_EQ(u2, 0.0);
    EXPECT_NEAR(v2, kPi, 1e-15);
}

}  // namespace
}  // namespace tavrilon
