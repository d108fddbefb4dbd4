#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "math/exact_arithmetic.hpp"

namespace tavrilon {
namespace {

// The quadratic discriminant with the exact square of its middle coefficient.
TEST(MonicDiscriminant, ExactSquareRecoversLowBits) {
    // b = 1 + 2^-30: b^2 = 1 + 2^-29 + 2^-60, whose last term plain b*b loses.
    const double b = 1.0 + 0x1p-30;
    const double c = 0.25 * (1.0 + 0x1p-29);  // 4c = 1 + 2^-29
    EXPECT_EQ(b * b - 4.0 * c, 0.0);
    EXPECT_EQ(monic_discriminant(b, c), 0x1p-60);
    EXPECT_EQ(monic_discriminant(-2.0, 1.0), 0.0);
    EXPECT_EQ(monic_discriminant(0.0, 1.0), -4.0);
}

// The error terms are exact: fma gives a*b - p without rounding, and for
// |a| >= |b| Fast2Sum gives (a + b) - s without rounding. Halves of Dekker's
// split carry at most 26 significant bits, so their products are exact.
TEST(ErrorFreeTransforms, ErrorTermsAreExact) {
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-400, 400);
    for (int i = 0; i < 20000; ++i) {
        const double a = std::ldexp(mantissa(rng), exponent(rng)) * (i % 2 ? -1.0 : 1.0);
        const double b = std::ldexp(mantissa(rng), exponent(rng) / 8) * (i % 3 ? 1.0 : -1.0);
        const ExactResult p = two_product(a, b);
        ASSERT_EQ(p.value, a * b);
        ASSERT_EQ(p.error, std::fma(a, b, -p.value)) << a << " * " << b;
        const ExactResult s = two_sum(a, b);
        const double big = std::fabs(a) >= std::fabs(b) ? a : b;
        const double small = std::fabs(a) >= std::fabs(b) ? b : a;
        ASSERT_EQ(s.value, a + b);
        ASSERT_EQ(s.error, small - (s.value - big)) << a << " + " << b;
        const SplitDouble h = dekker_split(a);
        ASSERT_EQ(h.hi + h.lo, a);
        // 26 bits: the low 27 bits of the hi half's significand are zero.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(h.hi) & ((std::uint64_t{1} << 27) - 1), 0u) << a;
    }
}

TEST(ErrorFreeTransforms, DiscriminantAgainstExactSquare) {
    // b^2 - 4c where b^2 needs more than 53 bits: the result carries only the
    // rounding of the final additions, checked against fma's exact residual.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-4.0, 4.0);
    for (int i = 0; i < 2000; ++i) {
        const double b = u(rng);
        const double p = b * b;
        const double c = 0.25 * p;  // 4c = b*b rounded: the discriminant is the square's rounding error
        EXPECT_EQ(monic_discriminant(b, c), std::fma(b, b, -p)) << b;
    }
}

}  // namespace
}  // namespace tavrilon
