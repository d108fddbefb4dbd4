#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "curves/analytic/conic_proximity.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double tau = 1e-7;

// The ellipse a = 2, b = 1 in the world frame.
std::optional<bool> ellipse_test(Point3D p, double a = 2.0, double b = 1.0, double t = tau) {
    return conic_proximity(Frame3D::world(), p, t, 2.0 / (b * b), 2.0 / a, [&](double x, double y) {
        const double gx = 2.0 * x / (a * a);
        const double gy = 2.0 * y / (b * b);
        return ImplicitSample{x * x / (a * a) + y * y / (b * b) - 1.0, gx * gx + gy * gy};
    });
}

// The hyperbola a = 2, b = 1, with everything behind the vertex line sent off.
std::optional<bool> hyperbola_test(Point3D p) {
    const double a = 2.0;
    const double b = 1.0;
    return conic_proximity(Frame3D::world(), p, tau, 2.0 / (b * b), 2.0 / a, [&](double x, double y) {
        if (x < a - tau) return ImplicitSample{INFINITY, 1.0};
        const double gx = 2.0 * x / (a * a);
        const double gy = -2.0 * y / (b * b);
        return ImplicitSample{x * x / (a * a) - y * y / (b * b) - 1.0, gx * gx + gy * gy};
    });
}

TEST(ConicProximity, Ellipse) {
    EXPECT_EQ(ellipse_test({2, 0, 2 * tau}), std::optional<bool>(false));  // above the plane
    EXPECT_EQ(ellipse_test({2, 0, 0}), std::optional<bool>(true));         // on the curve: F = 0
    EXPECT_EQ(ellipse_test({0, 1, 0.5 * tau}), std::optional<bool>(true));  // on it, just above the plane
    EXPECT_EQ(ellipse_test({2 + 10 * tau, 0, 0}), std::optional<bool>(false));
    EXPECT_EQ(ellipse_test({2 + 2 * tau, 0, 0}), std::nullopt);  // neither: the exact distance decides
    EXPECT_EQ(ellipse_test({0, 0, 0}), std::optional<bool>(false));
    EXPECT_EQ(ellipse_test({kNaN, 0, 0}), std::nullopt);
}

TEST(ConicProximity, CoarseToleranceIsUndecided) {
    // k2 = 1 is below 2·tau·k1 = 4e5: every point near the plane is undecided.
    EXPECT_EQ(ellipse_test({2, 0, 0}, 2.0, 1e-4, 1e-3), std::nullopt);
    EXPECT_EQ(ellipse_test({50, 0, 0}, 2.0, 1e-4, 1e-3), std::nullopt);
    EXPECT_EQ(ellipse_test({2, 0, 0.01}, 2.0, 1e-4, 1e-3), std::optional<bool>(false));
}

TEST(ConicProximity, HyperbolaBehindTheVertexLine) {
    EXPECT_EQ(hyperbola_test({0, 0, 0}), std::optional<bool>(false));  // the center
    EXPECT_EQ(hyperbola_test({-2, 0, 0}), std::optional<bool>(false));  // the other branch's vertex
    EXPECT_EQ(hyperbola_test({2, 0, 0}), std::optional<bool>(true));
    const double t = 0.7;
    EXPECT_EQ(hyperbola_test({2 * std::cosh(t), std::sinh(t), 0}), std::optional<bool>(true));
}

}  // namespace
}  // namespace tavrilon
