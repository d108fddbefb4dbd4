#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "math/cubic.hpp"
#include "math/exact_arithmetic.hpp"
#include "math/factorize.hpp"
#include "math/scale_pow2.hpp"
#include "math/scaled.hpp"

namespace tavrilon {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Scaled make(std::vector<double> c) { return Scaled::make(c); }

// ---------------------------------------------------------------- scale_pow2

struct Pow2Case {
    double x;
    std::int32_t e;
    double expected;
};

class ScalePow2Table : public ::testing::TestWithParam<Pow2Case> {};

TEST_P(ScalePow2Table, Value) {
    const Pow2Case& c = GetParam();
    const double got = scale_pow2(c.x, c.e);
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(got));
    } else {
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(std::signbit(got), std::signbit(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScalePow2Table,
    ::testing::Values(
        Pow2Case{1.0, 1500, kInf},      // 2^1000 finite, then 2^500 overflows
        Pow2Case{1.0, -2000, 0.0},      // steps down to 2^-1000, then underflows
        Pow2Case{0.0, 5000, 0.0},       // zero stops the stepping
        Pow2Case{-0.0, 5000, -0.0},
        Pow2Case{kNaN, 3, kNaN},
        Pow2Case{kInf, -5000, kInf},
        Pow2Case{0.5, 1024, 0x1p1023},  // a naive 2^1024 would overflow
        Pow2Case{3.0, 1000, 0x1.8p1001},
        Pow2Case{3.0, -1000, 0x1.8p-999},
        Pow2Case{0x1p-1000, 1999, 0x1p999},
        Pow2Case{0x1p1000, -2074, 0x1p-1074},  // down to the smallest subnormal
        Pow2Case{-1.25, 7, -160.0}));

TEST(ScalePow2, MatchesPlainProductInRange) {
    for (std::int32_t e = -1000; e <= 1000; e += 37) {
        for (double x : {1.0, -0.75, 1.9999999999999998, 3e-300, 1e300}) {
            const double expected = std::ldexp(x, e);
            EXPECT_EQ(scale_pow2(x, e), expected) << x << " " << e;
        }
    }
}

// --------------------------------------------------------------- Scaled::make

TEST(ScaledMake, QuadraticWithKnownScaling) {
    // x^2 - 3x + 2: log2|a_i| = 1, log2 3, 0, so m = log2 3, exponent 2, h = 0.
    const Scaled s = make({2, -3, 1});
    EXPECT_EQ(s.degree, 2u);
    EXPECT_EQ(s.exponent, 2);
    EXPECT_EQ(s.unit, 0.25);
    EXPECT_EQ(s.coefficients, (std::array<double, 5>{0.125, -0.75, 1, 0, 0}));
    EXPECT_EQ(s.monic, (std::array<double, 5>{0.125, -0.75, 1, 0, 0}));
    EXPECT_EQ(s.log_magnitudes[0], -3.0);
    EXPECT_DOUBLE_EQ(s.log_magnitudes[1], std::log2(3.0) - 2.0);
    EXPECT_EQ(s.log_magnitudes[2], 0.0);
    EXPECT_EQ(s.log_magnitudes[3], -kInf);
    EXPECT_EQ(s.log_magnitudes[4], -kInf);
    // Roots 1 and 2 become 0.25 and 0.5.
    EXPECT_EQ(s.value(0.25), 0.0);
    EXPECT_EQ(s.value(0.5), 0.0);
}

TEST(ScaledMake, NoLowerCoefficientsMeansExponentZero) {
    for (const auto& c : std::vector<std::vector<double>>{{7.0}, {0, 0, 3}, {0, 0, 0, 0, -5}}) {
        const Scaled s = make(c);
        EXPECT_EQ(s.exponent, 0);
        EXPECT_EQ(s.unit, 1.0);
        EXPECT_EQ(s.monic[s.degree], 1.0);
    }
}

TEST(ScaledMake, LeadingCoefficientNearOneAndRootsBoundedByTwo) {
    // Roots 1e-200, 3e150 (scaled and unscaled by huge factors) and 7e5.
    const std::vector<std::vector<double>> cases{
        {-3e-50, 3e150 + 1e-200, -1.0},                    // (x - 1e-200)(x - 3e150)·(-1)
        {-7e5 * 1e-300, 1e-300},                           // 1e-300 (x - 7e5)
        {2.0e200, 0, 0, 0, 1e-100},                        // x^4 = -2e300
        {1e-310, 0, 1e-300},                               // subnormal constant term
    };
    for (const auto& c : cases) {
        const Scaled s = make(c);
        const double lead = std::fabs(s.coefficients[s.degree]);
        EXPECT_GE(lead, 1.0);
        EXPECT_LT(lead, 2.0);
        // Fujiwara's bound in y: every root has |y| <= 2·2^(m - c) <= 2.
        double bound = 0.0;
        for (unsigned i = 0; i < s.degree; ++i) {
            bound = std::max(bound, std::pow(std::fabs(s.monic[i]), 1.0 / (s.degree - i)));
        }
        EXPECT_LE(bound, 1.0 + 1e-12);
        for (unsigned i = 0; i <= s.degree; ++i) {
            EXPECT_EQ(s.coefficients[i], std::ldexp(c[i], static_cast<int>(i - s.degree) * s.exponent -
                                                              static_cast<int>(std::floor(std::log2(std::fabs(c.back()))))));
        }
    }
}

TEST(ScaledMake, ExtremeCoefficientRatios) {
    // The widest ratio doubles allow gives |exponent| = 2098; the unit then
    // overflows or underflows but the coefficients stay finite.
    const Scaled big = make({-1.7976931348623157e308, 4.9e-324});
    EXPECT_EQ(big.exponent, 2098);
    const Scaled small = make({4.9e-324, 1.7976931348623157e308});
    EXPECT_EQ(small.exponent, -2098);
    EXPECT_EQ(small.unit, std::numeric_limits<double>::infinity());
    for (const Scaled* s : {&big, &small}) {
        for (unsigned i = 0; i <= s->degree; ++i) EXPECT_TRUE(std::isfinite(s->coefficients[i]));
    }
}

TEST(ScaledMake, EmptyInputIsAnInternalFailure) {
    EXPECT_THROW((void)Scaled::make(std::span<const double>{}), InternalFailure);
}

// ----------------------------------------------------- discriminant, noise

TEST(MonicDiscriminant, ExactSquareRecoversLowBits) {
    // b = 1 + 2^-30: b^2 = 1 + 2^-29 + 2^-60, whose last term plain b*b loses.
    const double b = 1.0 + 0x1p-30;
    const double c = 0.25 * (1.0 + 0x1p-29);  // 4c = 1 + 2^-29
    EXPECT_EQ(b * b - 4.0 * c, 0.0);
    EXPECT_EQ(monic_discriminant(b, c), 0x1p-60);
    EXPECT_EQ(monic_discriminant(-2.0, 1.0), 0.0);
    EXPECT_EQ(monic_discriminant(0.0, 1.0), -4.0);
}

TEST(ScaledNoise, RadiusMatchesDefinition) {
    const Scaled lin = make({1, 2});
    EXPECT_EQ(lin.noise(0.3), 0.0);  // degree below 2
    // y^2 + 1 at 0: N = 2^-50, t_2 = 1, so the radius is 2^-25.
    const Scaled q = make({1, 0, 1});
    EXPECT_EQ(q.noise_bound(0.0), 0x1p-50);
    EXPECT_EQ(q.noise(0.0), 0x1p-25);
    // (x - 0.5)^4 scales to (y - 0.25)^4 (exponent 1); at its root the Taylor
    // terms of order 2 and 3 vanish exactly and t_4 = 1.
    const Scaled quartic = make({0.0625, -0.5, 1.5, -2, 1});
    EXPECT_EQ(quartic.exponent, 1);
    EXPECT_EQ(quartic.noise_bound(0.25), 0x1p-54);
    EXPECT_DOUBLE_EQ(quartic.noise(0.25), std::sqrt(std::sqrt(0x1p-54)));
}

TEST(ScaledCriticalPoint, NewtonOnDerivativeStaysInBounds) {
    // p = y^3 - 0.75 y: critical points at ±0.5.
    const Scaled s = make({0, -0.75, 0, 1});
    EXPECT_EQ(s.exponent, 0);
    EXPECT_DOUBLE_EQ(s.critical_point(0.45, 0.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(s.critical_point(-0.6, -1.0, 0.0), -0.5);
    // A step leaving [lo, hi] is refused: the start comes back.
    EXPECT_EQ(s.critical_point(0.45, 0.44, 0.46), 0.45);
    // p'' = 0 at the start: no step.
    EXPECT_EQ(s.critical_point(0.0, -1.0, 1.0), 0.0);
    // Degree 1: the start itself.
    EXPECT_EQ(make({1, 2}).critical_point(0.7, 0, 1), 0.7);
}

// ---------------------------------------------------------------- cubics

TEST(CubicClosedForm, Table) {
    const CubicRoots zero = cubic_closed_form(0, 0, 0);
    EXPECT_EQ(zero.count, 1u);
    EXPECT_EQ(zero.roots[0], 0.0);

    const CubicRoots three = cubic_closed_form(-6, 11, -6);
    ASSERT_EQ(three.count, 3u);
    EXPECT_NEAR(three.roots[0], 3.0, 1e-14);
    EXPECT_NEAR(three.roots[1], 2.0, 1e-14);
    EXPECT_NEAR(three.roots[2], 1.0, 1e-14);

    const CubicRoots one = cubic_closed_form(0, 1, 0);  // x^3 + x
    EXPECT_EQ(one.count, 1u);
    EXPECT_NEAR(one.roots[0], 0.0, 1e-15);

    const CubicRoots triple = cubic_closed_form(-3, 3, -1);  // (x - 1)^3: p = q = 0
    EXPECT_EQ(triple.count, 1u);
    EXPECT_NEAR(triple.roots[0], 1.0, 1e-15);
}

TEST(CubicClosedForm, ThreeRealRootsComeOutDecreasing) {
    for (double r0 : {-3.0, 0.1, 2.5}) {
        for (double gap1 : {0.5, 1.0, 4.0}) {
            for (double gap2 : {0.25, 2.0}) {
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
    EXPECT_NEAR(g.root, 0.0, 1e-15);
    EXPECT_NEAR(g.b, -19.0, 1e-13);
    EXPECT_NEAR(g.c, 90.0, 1e-12);
}

TEST(CubicFactor, ProductReproducesCubic) {
    const std::vector<std::array<double, 3>> cases{
        {1, 1, 1}, {-6, 11, -6}, {0, -2, 5}, {1e-3, -4e6, 2}, {-3, 3, -1}, {3e4, 3e8, 1e12}};
    for (const auto& c : cases) {
        const CubicFactor f = cubic_factor(c[0], c[1], c[2]);
        // (x - r)(x^2 + Bx + C) = x^3 + (B - r) x^2 + (C - rB) x - rC.
        const double scale = 1 + std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
        EXPECT_NEAR(f.b - f.root, c[0], 1e-13 * scale);
        EXPECT_NEAR(f.c - f.root * f.b, c[1], 1e-13 * scale);
        EXPECT_NEAR(-f.root * f.c, c[2], 1e-13 * scale);
    }
}

// ---------------------------------------------------------------- factorize

// Roots of a factorization, sorted, in the caller's variable (real ones only;
// complex pairs give their real parts twice and are flagged).
struct FactorRoots {
    std::vector<double> real;
    int complex_pairs = 0;
};

FactorRoots roots_of(const Factors& f, std::int32_t exponent) {
    FactorRoots out;
    for (double r : f.linear) out.real.push_back(std::ldexp(r, exponent));
    for (const QuadraticFactor& q : f.quadratics) {
        const double d = q.b * q.b - 4 * q.c;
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
        for (int j = 4; j >= 1; --j) c[j] = c[j - 1] - r * c[j];
        c[0] = -r * c[0];
    }
    const Scaled s = Scaled::make(c);
    const Factors f = factorize(s, 0);
    ASSERT_EQ(f.linear.size(), 2u);
    ASSERT_EQ(f.quadratics.size(), 1u);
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
        for (int j = deg + 1; j >= 1; --j) c[j] = c[j - 1] - r * c[j];
        c[0] = -r * c[0];
        ++deg;
    }
    const Scaled s = Scaled::make(c);
    const Factors f = factorize(s, 0);
    ASSERT_EQ(f.linear.size(), 2u);
    ASSERT_EQ(f.quadratics.size(), 1u);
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
    EXPECT_EQ(quad.quadratics[0], (QuadraticFactor{q.monic[1], q.monic[0]}));
}

}  // namespace
}  // namespace tavrilon
