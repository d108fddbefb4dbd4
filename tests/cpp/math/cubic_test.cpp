/*
 * Checks the closed form, the Newton iteration and the root-times-quadratic split of x^3 + ax^2 +
 * bx + c on cubics whose roots are known beforehand. Most cases build coefficients from chosen
 * roots and look for those roots again. The last test needs no roots: it multiplies the split back
 * out and compares coefficients.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "math/cubic.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;

TEST(CubicClosedForm, Table) {
    const CubicRoots zero = cubic_closed_form(0, 0, 0);
    EXPECT_EQ(zero.count, 1u);
    EXPECT_EQ(zero.roots[0], 0.0);

    // count says how many entries of roots to read, so it is asserted before the three are
    // compared, largest first.
    const CubicRoots three = cubic_closed_form(-6, 11, -6);
    ASSERT_EQ(three.count, 3u);
    EXPECT_NEAR(three.roots[0], 3.0, 1e-14);
    EXPECT_NEAR(three.roots[1], 2.0, 1e-14);
    EXPECT_NEAR(three.roots[2], 1.0, 1e-14);

    const CubicRoots one = cubic_closed_form(0, 1, 0);  // x^3 + x
    EXPECT_EQ(one.count, 1u);
    EXPECT_NEAR(one.roots[0], 0.0, 1e-15);

    // A triple root is reported once, not three times: count is 1.
    const CubicRoots triple = cubic_closed_form(-3, 3, -1);  // (x - 1)^3: p = q = 0
    EXPECT_EQ(triple.count, 1u);
    EXPECT_NEAR(triple.roots[0], 1.0, 1e-15);
}

TEST(CubicClosedForm, ThreeRealRootsComeOutDecreasing) {
    for (double r0 : {-3.0, 0.1, 2.5}) {
        for (double gap1 : {0.5, 1.0, 4.0}) {
            for (double gap2 : {0.25, 2.0}) {
                // Positive gaps keep r0 > r1 > r2, the order the closed form must return. For r0 =
                // 0.1 and gaps 0.5 and 0.25 the roots are 0.1, -0.4, -0.65.
                const double r1 = r0 - gap1, r2 = r1 - gap2;
                const double a = -(r0 + r1 + r2), b = r0 * r1 + r0 * r2 + r1 * r2, c = -(r0 * r1 * r2);
                const CubicRoots cr = cubic_closed_form(a, b, c);
                ASSERT_EQ(cr.count, 3u);
                EXPECT_NEAR(cr.roots[0], r0, 1e-12);
                EXPECT_NEAR(cr.roots[1], r1, 1e-12);
                EXPECT_NEAR(cr.roots[2], r2, 1e-12);
            }
        }
    }
}

TEST(NewtonCubic, StopsAtRootOrFlatDerivative) {
    // (x - 1)(x - 2)(x - 3): start at an exact root.
    const std::array<double, 4> f{-6, 11, -6, 1};
    // The array runs from the constant term up, the reverse of the a, b, c order of
    // cubic_closed_form. At 2 the value is -6 + 22 - 24 + 8 = 0, so the start must come back
    // unchanged.
    EXPECT_EQ(newton_cubic(f, 2.0), 2.0);
    // x^3 - 3x has g' = 0 at 1.
    EXPECT_EQ(newton_cubic({0, -3, 0, 1}, 1.0), 1.0);
    // Converges from nearby.
    EXPECT_NEAR(newton_cubic(f, 3.1), 3.0, 1e-6);
    // A NaN start stays.
    EXPECT_TRUE(std::isnan(newton_cubic(f, kNaN)));
}

TEST(CubicFactor, StartsFromMostIsolatedRoot) {
    // Roots 0, 1, 10: 10 is the most isolated; C comes from -c/r.
    const CubicFactor f = cubic_factor(-11, 10, 0);
    EXPECT_EQ(f.root, 10.0);
    EXPECT_EQ(f.b, -1.0);
    EXPECT_EQ(f.c, 0.0);
    // Roots 0, 9, 10: 0 is the most isolated.
    const CubicFactor g = cubic_factor(-19, 90, 0);
    // Here c = 0 and r is about 0, so -c/r cannot give the expected C = 90; it has to follow from
    // the other coefficients.
    EXPECT_NEAR(g.root, 0.0, 1e-15);
    EXPECT_NEAR(g.b, -19.0, 1e-13);
    EXPECT_NEAR(g.c, 90.0, 1e-12);
}

TEST(CubicFactor, ProductReproducesCubic) {
    const std::vector<std::array<double, 3>> cases{{1, 1, 1},       {-6, 11, -6}, {0, -2, 5},
                                                   {1e-3, -4e6, 2}, {-3, 3, -1},  {3e4, 3e8, 1e12}};
    for (const auto& c : cases) {
        const CubicFactor f = cubic_factor(c[0], c[1], c[2]);
        // (x - r)(x^2 + Bx + C) = x^3 + (B - r) x^2 + (C - rB) x - rC.
        const double scale = 1 + std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
        // The tolerance grows with the coefficients because the cases run from about 1 to 1e12;
        // (3e4, 3e8, 1e12) is (x + 1e4)^3, a triple root.
        EXPECT_NEAR(f.b - f.root, c[0], 1e-13 * scale);
        EXPECT_NEAR(f.c - f.root * f.b, c[1], 1e-13 * scale);
        EXPECT_NEAR(-f.root * f.c, c[2], 1e-13 * scale);
    }
}

}  // namespace
}  // namespace tavrilon
