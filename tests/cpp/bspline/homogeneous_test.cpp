#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "bspline/homogeneous.hpp"

namespace tavrilon {
namespace {

// The quadratic Bernstein basis and its first two derivatives at t.
struct QuadraticBasis {
    double t;
    double operator()(std::size_t d, std::size_t k) const {
        const double rows[3][3] = {
            {(1 - t) * (1 - t), 2 * t * (1 - t), t * t}, {-2 * (1 - t), 2 - 4 * t, 2 * t}, {2, -4, 2}};
        return rows[d][k];
    }
};

// The rational quarter circle: its point lies on the unit circle, the
// tangent is perpendicular to it and C·C'' = -|C'|^2 (C·C' = 0 differentiated).
TEST(Homogeneous, RationalSumsGiveTheCircleJet) {
    const Point3D poles[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const double weights[] = {1, std::sqrt(0.5), 1};
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const auto sums = accumulate_poles<3>(QuadraticBasis{t}, 3, poles, weights, [](std::size_t k) { return k; });
        const CurveJet j = quotient_rule<3>(sums, true);
        const Vector3D c = j.point - Point3D{};
        EXPECT_NEAR(magnitude(c), 1.0, 1e-15) << t;
        EXPECT_NEAR(dot(c, j.first), 0.0, 1e-14) << t;
        EXPECT_NEAR(dot(c, j.second), -squared_magnitude(j.first), 1e-13) << t;
        const double n[] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
        EXPECT_EQ(combine_point(n, 3, poles, weights, [](std::size_t k) { return k; }), j.point) << t;
    }
}

TEST(Homogeneous, PolynomialSumsAreTheResult) {
    // Without weights the sums are the point and derivatives themselves.
    const Point3D poles[] = {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}};
    const auto sums = accumulate_poles<3>(QuadraticBasis{0.5}, 3, poles, nullptr, [](std::size_t k) { return k; });
    const CurveJet j = quotient_rule<3>(sums, false);
    EXPECT_EQ(j.point, (Point3D{1, 1, 0.25}));
    EXPECT_EQ(j.first, (Vector3D{2, 0, 1}));
    EXPECT_EQ(j.second, (Vector3D{0, -8, 2}));
}

TEST(Homogeneous, PeriodicPoleIndicesWrapAnyNumberOfTimes) {
    EXPECT_EQ(wrap_pole(1, 3, true), 1u);
    EXPECT_EQ(wrap_pole(3, 3, true), 0u);
    EXPECT_EQ(wrap_pole(7, 3, true), 1u);  // past the count twice
    EXPECT_EQ(wrap_pole(7, 3, false), 7u);
    // Two poles of a periodic quadratic: the third index is the first pole again.
    const Point3D poles[] = {{1, 0, 0}, {0, 1, 0}};
    const double n[] = {0.25, 0.5, 0.25};
    const Point3D p = combine_point(n, 3, poles, nullptr, [](std::size_t k) { return wrap_pole(k, 2, true); });
    EXPECT_EQ(p, (Point3D{0.5, 0.5, 0}));
}

}  // namespace
}  // namespace tavrilon
