#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "math/scaled.hpp"
#include "param_name.hpp"
#include "root_families.hpp"
#include "sample_source.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

Scaled make(std::vector<double> c) { return Scaled::make(c); }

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
            EXPECT_EQ(s.coefficients[i],
                      std::ldexp(c[i], static_cast<int>(i - s.degree) * s.exponent -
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

TEST(ScaledSolve, ReportsNearMissesAndStrippedZero) {
    const auto unit_circle = Scaled::solve(std::vector<double>{1, 0, 1}, 0);
    ASSERT_TRUE(unit_circle.has_value());
    EXPECT_EQ(unit_circle->scaled.exponent, 0);
    EXPECT_EQ(unit_circle->roots.count, 0u);
    ASSERT_EQ(unit_circle->near_misses.size(), 1u);
    EXPECT_EQ(unit_circle->near_misses[0].vertex, 0.0);
    EXPECT_EQ(unit_circle->near_misses[0].half_gap, 1.0);

    const auto stripped = Scaled::solve(std::vector<double>{0, 2, -2, 1}, 0);
    ASSERT_TRUE(stripped.has_value());
    EXPECT_EQ(stripped->scaled.degree, 2u);  // without the factor y
    ASSERT_EQ(stripped->roots.count, 1u);
    EXPECT_TRUE(stripped->roots.exact_zero_first);
    EXPECT_EQ(stripped->roots.values[0], 0.0);
    EXPECT_EQ(stripped->near_misses.size(), 1u);

    for (const auto& bad : std::vector<std::vector<double>>{{}, {0}, {3}, {kNaN, 1}, {1, 0, 0, 0, 0, 2}}) {
        EXPECT_FALSE(Scaled::solve(bad, 0).has_value());
    }
}

TEST(ScaledFinish, StrippedZeroIsNeverPolished) {
    // x·(x - 1e-3): p without the factor x is (x - 1e-3); its root must not pull 0.
    const auto solved = Scaled::solve(std::vector<double>{0, -1e-3, 1}, 0);
    ASSERT_TRUE(solved.has_value());
    const ScaledRoots r = solved->scaled.finish(solved->roots, 0);
    ASSERT_EQ(r.count, 2u);
    EXPECT_EQ(r.values[0], 0.0);
    EXPECT_EQ(r.multiplicities[0], 1u);
}

// The critical point found with its slopes against the search followed by
// fresh derivative evaluations, case by case and bit for bit.

bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

class ScaledPaths : public ::testing::TestWithParam<PolynomialFamily> {};

TEST_P(ScaledPaths, CriticalPointSlopesMatchFreshDerivatives) {
    SampleSource source(777);
    for (int i = 0; i < 100; ++i) {
        const Quartic q = GetParam().draw(source);
        std::size_t len = q.size();
        while (len > 0 && q[len - 1] == 0.0) --len;
        if (len == 0) continue;
        const Scaled s = Scaled::make(std::span<const double>(q.data(), len));
        for (int k = 0; k < 4; ++k) {
            const double y0 = source.uniform(-2, 2);
            const double radius = std::ldexp(1.0, -static_cast<int>(source.below(30)));
            const Scaled::Slopes got = s.critical_point_slopes(y0, y0 - radius, y0 + radius);
            const double point = s.critical_point(y0, y0 - radius, y0 + radius);
            EXPECT_TRUE(same(got.point, point) && same(got.first, s.derivative(point)) &&
                        same(got.second, s.second_derivative(point)))
                << GetParam().name << " case " << i << ", from " << y0 << " within " << radius << ": point "
                << got.point << " slopes " << got.first << ", " << got.second << " where the search gives " << point
                << " with " << s.derivative(point) << ", " << s.second_derivative(point);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ScaledPaths, ::testing::ValuesIn(POLYNOMIAL_FAMILIES), ParamName{});

}  // namespace
}  // namespace tavrilon
