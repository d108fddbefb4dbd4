#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "curves/analytic/curve_support.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// d^k/dt^k of a·cos t·x + b·sin t·y, written out for k = 1..4.
Vector3D expected_derivative(double t, std::uint32_t k, double a, double b, Vector3D x, Vector3D y) {
    const double c = std::cos(t), s = std::sin(t);
    switch (k % 4) {
        case 1: return (-a * s) * x + (b * c) * y;
        case 2: return (-a * c) * x + (-b * s) * y;
        case 3: return (a * s) * x + (-b * c) * y;
        default: return (a * c) * x + (b * s) * y;
    }
}

TEST(CurveSupport, TrigDerivativesRepeatEveryFourOrders) {
    const Vector3D x{1, 0, 0}, y{0, 0.6, 0.8};
    for (double t : {0.0, 0.7, -2.5, 100.0}) {
        for (std::uint32_t k = 1; k <= 9; ++k) {
            EXPECT_TRUE(near(trig_derivative(t, k, 2.0, 0.5, x, y), expected_derivative(t, k, 2.0, 0.5, x, y), 1e-15))
                << t << ", order " << k;
        }
        // Order k + 4 has the bits of order k.
        EXPECT_EQ(trig_derivative(t, 6, 2.0, 0.5, x, y), trig_derivative(t, 2, 2.0, 0.5, x, y));
    }
    EXPECT_THROW((void)trig_derivative(0.3, 0, 1.0, 1.0, x, y), InternalFailure);
}

TEST(CurveSupport, StationaryRootToleranceNeverAboveTheDefault) {
    EXPECT_EQ(stationary_root_tolerance(1e-9), 1e-9);
    EXPECT_EQ(stationary_root_tolerance(1e-7), 1e-7);
    EXPECT_EQ(stationary_root_tolerance(0.5), 1e-7);
    EXPECT_EQ(stationary_root_tolerance(kInf), 1e-7);
    EXPECT_TRUE(std::isnan(stationary_root_tolerance(kNaN)));
}

TEST(CurveSupport, SortByDistanceIsStableInTheTotalOrder) {
    std::vector<CurveProjection> list{{0, 2.0}, {1, kNaN}, {2, 0.0}, {3, -0.0}, {4, 2.0}, {5, 1.0}};
    sort_by_distance(list);
    const double order[] = {3, 2, 5, 0, 4, 1};  // -0 before +0, NaN last, equal ones as given
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].parameter, order[i]) << i;
    EXPECT_EQ(nearest_or_nan(list).parameter, 3.0);
    const CurveProjection none = nearest_or_nan({});
    EXPECT_TRUE(std::isnan(none.parameter) && std::isnan(none.distance));
}

TEST(CurveSupport, PolishTakesOnlyImprovingSteps) {
    // g = t² - 2 from 1: Newton converges on √2.
    const auto g = [](double t) { return t * t - 2; };
    const auto dg = [](double t) { return 2 * t; };
    EXPECT_NEAR(polish_stationary(1.0, g, dg), std::sqrt(2.0), 1e-15);
    // A vanishing slope stops at once.
    EXPECT_EQ(polish_stationary(0.0, g, dg), 0.0);
    // A step into NaN is not taken.
    const auto g_nan = [](double t) { return t > 1.0 ? kNaN : t - 1.5; };
    EXPECT_EQ(polish_stationary(0.5, g_nan, [](double) { return 1.0; }), 0.5);
    // Nor is one that does not lower |g|: g = atan(t) overshoots from 2.
    const auto g_atan = [](double t) { return std::atan(t); };
    const auto dg_atan = [](double t) { return 1 / (1 + t * t); };
    EXPECT_EQ(polish_stationary(2.0, g_atan, dg_atan), 2.0);
    // map_each keeps the order.
    const std::vector<double> in{3, 1, 2};
    EXPECT_EQ(map_each<double>(std::span<const double>(in), [](double v) { return v * 2; }),
              (std::vector<double>{6, 2, 4}));
}

}  // namespace
}  // namespace tavrilon
