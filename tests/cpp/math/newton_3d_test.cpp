#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "math/newton_3d.hpp"

namespace tavrilon {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Curve C(t) and surface S(u, v) with their derivatives, combined into the
// residual C(t) - S(u, v) and its Jacobian (C', -S_u, -S_v).
struct CurveSurface {
    Vec3 (*c)(double);
    Vec3 (*dc)(double);
    Vec3 (*s)(double, double);
    Vec3 (*su)(double, double);
    Vec3 (*sv)(double, double);

    Vec3 residual(double t, double u, double v) const {
        const Vec3 a = c(t);
        const Vec3 b = s(u, v);
        return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    }
    Mat3 jacobian(double t, double u, double v) const {
        const Vec3 d = dc(t);
        const Vec3 du = su(u, v);
        const Vec3 dv = sv(u, v);
        return {Vec3{d[0], -du[0], -dv[0]}, Vec3{d[1], -du[1], -dv[1]}, Vec3{d[2], -du[2], -dv[2]}};
    }
    std::optional<Vec3> solve(Vec3 start, double tol, std::uint32_t limit, int* evaluations = nullptr) const {
        return newton_3d(
            [&](double t, double u, double v) {
                if (evaluations) ++*evaluations;
                return residual(t, u, v);
            },
            [&](double t, double u, double v) { return jacobian(t, u, v); }, start, tol, limit);
    }
};

Vec3 plane_point(double u, double v) { return {u, v, 0.1 + 0.3 * u - 0.2 * v + 0.05 * u * v}; }
Vec3 plane_du(double, double v) { return {1.0, 0.0, 0.3 + 0.05 * v}; }
Vec3 plane_dv(double u, double) { return {0.0, 1.0, -0.2 + 0.05 * u}; }
Vec3 helix(double t) { return {std::cos(t), std::sin(t), 0.2 * t}; }
Vec3 helix_d(double t) { return {-std::sin(t), std::cos(t), 0.2}; }
// Touches z = 0 at t = 0.
Vec3 touching(double t) { return {t, 0.0, t * t}; }
Vec3 touching_d(double t) { return {1.0, 0.0, 2.0 * t}; }
Vec3 flat_point(double u, double v) { return {u, v, 0.0}; }
Vec3 flat_du(double, double) { return {1.0, 0.0, 0.0}; }
Vec3 flat_dv(double, double) { return {0.0, 1.0, 0.0}; }

const CurveSurface kHelixOnSheet{helix, helix_d, plane_point, plane_du, plane_dv};
const CurveSurface kTangent{touching, touching_d, flat_point, flat_du, flat_dv};

TEST(Newton3D, ConvergesToTheCommonPoint) {
    // The helix meets the sheet where g(t) = 0.2t - z_S(cos t, sin t) = 0;
    // bisection gives the reference.
    const auto g = [](double t) { return 0.2 * t - plane_point(std::cos(t), std::sin(t))[2]; };
    double lo = -1.0;
    double hi = 1.5;
    ASSERT_LT(g(lo) * g(hi), 0.0);
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (g(lo) * g(mid) <= 0.0 ? hi : lo) = mid;
    }
    const double t_ref = 0.5 * (lo + hi);

    const std::optional<Vec3> hit = kHelixOnSheet.solve({t_ref + 0.3, std::cos(t_ref) - 0.2, std::sin(t_ref) + 0.1},
                                                        1e-12, 50);
    ASSERT_TRUE(hit);
    EXPECT_NEAR((*hit)[0], t_ref, 1e-11);
    EXPECT_NEAR((*hit)[1], std::cos(t_ref), 1e-11);
    EXPECT_NEAR((*hit)[2], std::sin(t_ref), 1e-11);
    const Vec3 r = kHelixOnSheet.residual((*hit)[0], (*hit)[1], (*hit)[2]);
    EXPECT_LT(std::abs(r[0]) + std::abs(r[1]) + std::abs(r[2]), 1e-12);
}

TEST(Newton3D, ExactStartIsReturnedAfterTheRejectedTrials) {
    // The helix passes through (1, 0, 0) = S(1, 0) of the plane z = 0 at t = 0.
    const CurveSurface helix_on_plane{helix, helix_d, flat_point, flat_du, flat_dv};
    const Vec3 start{0.0, 1.0, 0.0};
    int evaluations = 0;
    const std::optional<Vec3> hit = helix_on_plane.solve(start, 1e-7, 50, &evaluations);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, start);
    EXPECT_EQ(evaluations, 1 + 12);  // start, then 12 trials with r = 0, none below 0
}

TEST(Newton3D, GivesNothing) {
    // Curve tangent to the surface at the seed: the t and u columns are parallel.
    EXPECT_FALSE(kTangent.solve({0.0, 0.0, 0.0}, 1e-7, 50));
    EXPECT_FALSE(kTangent.solve({0.0, 0.3, -0.2}, 1e-7, 50));
    // No iterations permitted, even from an exact start.
    EXPECT_FALSE(CurveSurface({helix, helix_d, flat_point, flat_du, flat_dv}).solve({0.0, 1.0, 0.0}, 1e-7, 0));
    // Too few iterations to meet the step test from a rough seed.
    EXPECT_FALSE(kHelixOnSheet.solve({0.7, 0.6, 0.7}, 1e-12, 1));
}

// Linear residuals: Newton solves them in one step; the next step is zero and
// its trials are rejected, which returns the solution.
struct LinearSystem {
    Mat3 a;
    Vec3 b;
    std::optional<Vec3> solve(double tol, std::uint32_t limit = 50, PivotTest pivot = PivotTest::plain) const {
        const auto residual = [&](double t, double u, double v) {
            const Vec3 x{t, u, v};
            Vec3 r{};
            for (int i = 0; i < 3; ++i) r[i] = a[i][0] * x[0] + a[i][1] * x[1] + a[i][2] * x[2] - b[i];
            return r;
        };
        return newton_3d(
            residual, [&](double, double, double) { return a; }, Vec3{10.0, -10.0, 5.0}, tol, limit, pivot);
    }
};

TEST(Newton3D, LinearSystemNeedsPivoting) {
    // Zero in the top-left corner: the rows must be exchanged.
    const LinearSystem sys{Mat3{Vec3{0.0, 0.0, 1.0}, Vec3{1.0, 0.5, 0.0}, Vec3{0.0, 1.0, 0.0}}, Vec3{1.0, 3.5, 3.0}};
    const std::optional<Vec3> x = sys.solve(1e-12);
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, (Vec3{2.0, 3.0, 1.0}));
}

TEST(Newton3D, PivotToleranceIsRelativeToTheMatrix) {
    const LinearSystem sys{Mat3{Vec3{1.0, 0.0, 0.0}, Vec3{0.0, 1e-13, 0.0}, Vec3{0.0, 0.0, 1.0}},
                           Vec3{1.0, 1e-13, 1.0}};
    EXPECT_FALSE(sys.solve(1e-12));  // threshold about 2e-12 >= 1e-13
    const std::optional<Vec3> x = sys.solve(1e-20);
    ASSERT_TRUE(x);
    EXPECT_NEAR((*x)[1], 1.0, 1e-12);
    // Two equal rows are singular even with a zero tolerance.
    const LinearSystem twin{Mat3{Vec3{1.0, 2.0, 3.0}, Vec3{1.0, 2.0, 3.0}, Vec3{0.0, 1.0, 1.0}}, Vec3{1.0, 1.0, 1.0}};
    EXPECT_FALSE(twin.solve(0.0));
}

TEST(Newton3D, ScaledColumnsSolveAShortColumnButNotADependentOne) {
    // A column 1e-13 long is singular to the plain test and well posed once
    // the columns share one length.
    const LinearSystem short_column{Mat3{Vec3{1.0, 0.0, 0.0}, Vec3{0.0, 1e-13, 0.0}, Vec3{0.0, 0.0, 1.0}},
                                    Vec3{1.0, 1e-13, 1.0}};
    const std::optional<Vec3> x = short_column.solve(1e-12, 50, PivotTest::scaled_columns);
    ASSERT_TRUE(x);
    EXPECT_NEAR((*x)[0], 1.0, 1e-12);
    EXPECT_NEAR((*x)[1], 1.0, 1e-12);
    EXPECT_NEAR((*x)[2], 1.0, 1e-12);
    // Short and skewed, exact in binary: e = 2^-43, the answer (2, 3, -1)
    // by substitution.
    const double e = 0x1p-43;
    const LinearSystem skewed{Mat3{Vec3{1.0, e, 0.0}, Vec3{0.0, e, 1.0}, Vec3{1.0, e / 4, 1.0}},
                              Vec3{2.0 + 3 * e, 3 * e - 1.0, 1.0 + 0.75 * e}};
    EXPECT_FALSE(skewed.solve(1e-12));
    const std::optional<Vec3> y = skewed.solve(1e-12, 50, PivotTest::scaled_columns);
    ASSERT_TRUE(y);
    EXPECT_NEAR((*y)[0], 2.0, 1e-12);
    EXPECT_NEAR((*y)[1], 3.0, 1e-9);
    EXPECT_NEAR((*y)[2], -1.0, 1e-12);
    // Parallel columns stay singular however they are scaled.
    const LinearSystem parallel{Mat3{Vec3{1.0, e, 0.0}, Vec3{2.0, 2 * e, 1.0}, Vec3{0.0, 0.0, 1.0}},
                                Vec3{1.0, 1.0, 1.0}};
    EXPECT_FALSE(parallel.solve(1e-12, 50, PivotTest::scaled_columns));
}

}  // namespace
}  // namespace tavrilon
