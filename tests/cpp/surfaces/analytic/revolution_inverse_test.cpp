// The closed-form inverses and derivatives of the surfaces of revolution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "sample_source.hpp"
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

// v against the same foot taken in extended precision, over tori of every
// shape (including major < minor, where the opposite tube may be the foot) and
// points on, near and far from the tube, at scales from 1e-200 to 1e200 (the
// squares of the axis distance would leave the double range there). The
// angle's error is a few roundings of the point's distance from the axis, seen
// from the tube circle's point, and of v itself: 2^-50 (2 + rho / d).
TEST(TorusParameters, TubeAngleWithinRoundingOfAnExtendedPrecisionFoot) {
    const Frame3D f = Frame3D::world();
    SampleSource rng(20261215);
    const long double two_pi = 2.0L * 3.14159265358979323846264338327950288L;
    for (int i = 0; i < 20000; ++i) {
        const double scale = i % 50 == 0 ? (i % 100 == 0 ? 1e200 : 1e-200) : std::pow(10.0, rng.uniform(-6.0, 6.0));
        const double big = scale * rng.uniform(0.05, 3.0);
        const double small = scale * rng.uniform(0.05, 1.0) * (rng.chance(0.2) ? 4.0 : 1.0);
        const double a = rng.uniform(0.0, 2.0 * kPi);
        const double b = rng.uniform(0.0, 2.0 * kPi);
        const double off = rng.chance(0.3) ? 0.0
                                           : small * std::pow(10.0, rng.uniform(-12.0, 0.5)) * rng.uniform(-1.0, 1.0);
        const double ring = big + (small + off) * std::cos(b);
        const Point3D p{ring * std::cos(a), ring * std::sin(a), (small + off) * std::sin(b)};
        const auto [u, v] = torus_parameters(f, p, big, small);
        const long double rho = std::sqrt(static_cast<long double>(p.x) * p.x + static_cast<long double>(p.y) * p.y);
        const double own = std::atan2(p.y, p.x);
        const double turn = std::fabs(u - (own < 0.0 ? own + 2.0 * kPi : own));
        const bool opposite = turn > 1.0 && turn < 2.0 * kPi - 1.0;
        const long double along = (opposite ? -rho : rho) - big;
        long double expected = std::atan2(static_cast<long double>(p.z), along);
        if (expected < 0.0L) expected += two_pi;
        long double error = std::fabs(static_cast<long double>(v) - expected);
        error = std::min(error, two_pi - error);
        const double d = static_cast<double>(std::hypot(along, static_cast<long double>(p.z)));
        const double allowed = 0x1p-50 * (2.0 + static_cast<double>(rho) / d);
        EXPECT_LE(static_cast<double>(error), allowed)
            << "case " << i << " R=" << big << " r=" << small << " p=(" << p.x << ", " << p.y << ", " << p.z << ")";
    }
}

// v against the same foot taken in extended precision, over cones of both
// signs of the semi-angle and points on either nappe, at scales from 1e-200
// to 1e200 (within 1e-9 (|R| + |h|) of the axis u is 0 and the offset is x). Its error is
// a few roundings of the terms h cos a and (rho - R) sin a:
// 2^-50 (|h| + rho + |R|).
TEST(ConeParameters, GeneratorOffsetWithinRoundingOfAnExtendedPrecisionFoot) {
    const Frame3D f = Frame3D::world();
    SampleSource rng(20261216);
    for (int i = 0; i < 20000; ++i) {
        const double scale = i % 50 == 0 ? (i % 100 == 0 ? 1e200 : 1e-200) : std::pow(10.0, rng.uniform(-6.0, 6.0));
        const double ref = scale * rng.uniform(0.0, 3.0);
        const double a = rng.uniform(-1.4, 1.4);
        const Point3D p{scale * rng.uniform(-4.0, 4.0), scale * rng.uniform(-4.0, 4.0), scale * rng.uniform(-4.0, 4.0)};
        const auto [u, v] = cone_parameters(f, p, ref, a);
        const double near_axis = 1e-9 * (ref + std::fabs(p.z));
        const bool axis = std::fabs(p.x) < near_axis && std::fabs(p.y) < near_axis;
        const bool near_side = !(-ref > std::tan(a) * p.z);
        const long double rho = std::sqrt(static_cast<long double>(p.x) * p.x + static_cast<long double>(p.y) * p.y);
        const long double along = axis ? static_cast<long double>(p.x) : near_side ? rho : -rho;
        const long double la = a;
        const long double expected = p.z * std::cos(la) + (along - ref) * std::sin(la);
        const double error = static_cast<double>(std::fabs(static_cast<long double>(v) - expected));
        const double allowed = 0x1p-50 * ((std::fabs(p.z) + static_cast<double>(rho)) + ref);
        EXPECT_LE(error, allowed) << "case " << i << " R=" << ref << " a=" << a << " p=(" << p.x << ", " << p.y << ", "
                                  << p.z << ")";
    }
}

}  // namespace
}  // namespace tavrilon
