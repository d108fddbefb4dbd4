/*
 * Factors quartics and lower degrees with known roots and checks both the values and the way they
 * are divided between linear and quadratic factors. Coefficients go in lowest first, Scaled::make
 * turns them into a monic polynomial in x / 2^exponent, and factorize works in that variable.
 * Results therefore have to be scaled back before they are compared with the original roots: a
 * root or b by 2^exponent, c by 2^(2 exponent).
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "math/factorize.hpp"
#include "math/scaled.hpp"

namespace tavrilon {
namespace {

Scaled make(std::vector<double> c) { return Scaled::make(c); }

// Roots of a factorization, sorted, in the caller's variable (real ones only;
// complex pairs give their real parts twice and are flagged).
struct FactorRoots {
    std::vector<double> real;
    int complex_pairs = 0;
};

// Solves each quadratic in the scaled variable and scales only the finished roots. Sorting makes
// the result independent of the order of the factors.
FactorRoots roots_of(const Factors& f, std::int32_t exponent) {
    FactorRoots out;
    for (double r : f.linear) out.real.push_back(std::ldexp(r, exponent));
    for (const QuadraticFactor& q : f.quadratics) {
        const double d = q.b * q.b - 4 * q.c;
        // A negative discriminant only raises the counter and adds nothing to real, so four
        // entries in real mean four real roots. A zero discriminant adds the same root twice.
        if (d < 0) {
            ++out.complex_pairs;
            continue;
        }
        out.real.push_back(std::ldexp((-q.b - std::sqrt(d)) / 2, exponent));
        out.real.push_back(std::ldexp((-q.b + std::sqrt(d)) / 2, exponent));
    }
    std::sort(out.real.begin(), out.real.end());
    return out;
}

TEST(Factorize, BiquadraticBranch) {
    // (x^2 + 4)(x^2 + 1): the resolvent root is 0.
    const Scaled s = make({4, 0, 5, 0, 1});
    EXPECT_EQ(s.exponent, 2);
    const Factors f = factorize(s, 0);
    EXPECT_TRUE(f.linear.empty());
    ASSERT_EQ(f.quadratics.size(), 2u);
    // With x = 4y, x^2 + 4 becomes 16(y^2 + 0.25) and x^2 + 1 becomes 16(y^2 + 0.0625). Powers of
    // two scale exactly, so exact equality holds.
    EXPECT_EQ(f.quadratics[0], (QuadraticFactor{0, 0.25}));
    EXPECT_EQ(f.quadratics[1], (QuadraticFactor{0, 0.0625}));
}

TEST(Factorize, EvenlySpreadRootsStayAsTwoQuadratics) {
    const Scaled s = make({24, -50, 35, -10, 1});  // (x-1)(x-2)(x-3)(x-4)
    EXPECT_EQ(s.exponent, 4);
    const Factors f = factorize(s, 0);
    EXPECT_TRUE(f.linear.empty());
    ASSERT_EQ(f.quadratics.size(), 2u);
    // One quadratic holds 1 and 2, the other 3 and 4.
    std::array<double, 2> sums{};
    // b is minus the sum of the two scaled roots, and 16 is 2^exponent: roots 1 and 2 give b =
    // -3/16, hence 3.
    for (std::size_t i = 0; i < 2; ++i) sums[i] = -f.quadratics[i].b * 16.0;
    std::sort(sums.begin(), sums.end());
    EXPECT_NEAR(sums[0], 3.0, 1e-13);
    EXPECT_NEAR(sums[1], 7.0, 1e-13);
    const FactorRoots r = roots_of(f, s.exponent);
    ASSERT_EQ(r.real.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.real[i], i + 1.0, 1e-13);
}

TEST(Factorize, IsolatedRootSplitOffBeforeCluster) {
    // (x - 1)(x + 0.01)(x - 0.01)(x - 0.02)
    const std::array<double, 4> roots{1, -0.01, 0.01, 0.02};
    std::array<double, 5> c{1, 0, 0, 0, 0};
    for (double r : roots) {
        // Multiplies by (x - r) in place. j must run downwards so that c[j - 1] still holds the
        // old coefficient, and c[0] comes last for the same reason.
        for (int j = 4; j >= 1; --j) c[j] = c[j - 1] - r * c[j];
        c[0] = -r * c[0];
    }
    const Scaled s = Scaled::make(c);
    const Factors f = factorize(s, 0);
    ASSERT_EQ(f.linear.size(), 2u);
    ASSERT_EQ(f.quadratics.size(), 1u);
    // The order of the linear factors is part of the check: 1 is split off first, then -0.01,
    // which leaves 0.01 and 0.02 to the quadratic.
    EXPECT_NEAR(std::ldexp(f.linear[0], s.exponent), 1.0, 1e-14);
    EXPECT_NEAR(std::ldexp(f.linear[1], s.exponent), -0.01, 1e-14);
    const double e2 = std::ldexp(1.0, 2 * s.exponent);
    EXPECT_NEAR(std::ldexp(f.quadratics[0].b, s.exponent), -0.03, 1e-14);
    EXPECT_NEAR(f.quadratics[0].c * e2, 0.0002, 1e-16);
}

TEST(Factorize, NewtonPolygonSplitsTinyRootsIntoSeparateProblem) {
    // (x - 1)(x - 0.5)(x - 2^-12)(x - 2^-13): every coefficient is exact.
    const std::array<double, 4> roots{1, 0.5, 0x1p-12, 0x1p-13};
    std::array<double, 5> c{1, 0, 0, 0, 0};  // lowest first, built by multiplying (x - r)
    int deg = 0;
    for (double r : roots) {
        // j starts at deg + 1, the new leading place, which is still 0. For the first root, 1,
        // this turns the constant 1 into x - 1.
        for (int j = deg + 1; j >= 1; --j) c[j] = c[j - 1] - r * c[j];
        c[0] = -r * c[0];
        ++deg;
    }
    const Scaled s = Scaled::make(c);
    const Factors f = factorize(s, 0);
    ASSERT_EQ(f.linear.size(), 2u);
    ASSERT_EQ(f.quadratics.size(), 1u);
    // Exact equality is asked of the two large roots: the tiny pair, 2^11 or more below them, must
    // not disturb them even in the last bit.
    EXPECT_EQ(std::ldexp(f.linear[0], s.exponent), 1.0);
    EXPECT_EQ(std::ldexp(f.linear[1], s.exponent), 0.5);
    const double sum = -std::ldexp(f.quadratics[0].b, s.exponent);
    const double product = std::ldexp(f.quadratics[0].c, 2 * s.exponent);
    EXPECT_DOUBLE_EQ(sum, 0x1p-12 + 0x1p-13);
    EXPECT_DOUBLE_EQ(product, 0x1p-25);
}

TEST(Factorize, LowDegrees) {
    EXPECT_TRUE(factorize(make({3}), 0).linear.empty());
    const Factors lin = factorize(make({-3, 2}), 0);  // root 1.5
    ASSERT_EQ(lin.linear.size(), 1u);
    EXPECT_EQ(std::ldexp(lin.linear[0], make({-3, 2}).exponent), 1.5);
    const Scaled q = make({2, -3, 1});
    const Factors quad = factorize(q, 0);
    ASSERT_EQ(quad.quadratics.size(), 1u);
    // A quadratic is passed through unsplit although its roots 1 and 2 are real, so solving it is
    // left to the caller.
    EXPECT_EQ(quad.quadratics[0], (QuadraticFactor{q.monic[1], q.monic[0]}));
}

}  // namespace
}  // namespace tavrilon
