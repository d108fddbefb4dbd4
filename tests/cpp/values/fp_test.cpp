/*
 * Pins the double helpers down to single bit patterns: the positive-finite and finiteness tests,
 * the NaN-ignoring minimum and maximum, the total order used for sorting, and the step to the next
 * lower double. The tests share no state; from_bits supplies encodings that are awkward to write
 * as literals. Where == is too weak, as for signed zeros and NaN, the checks read the sign bit or
 * compare whole bit patterns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "test_support.hpp"
#include "values/fp.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Finiteness, positive-finite test, NaN-ignoring min/max, total order.

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// The accepted values sit at both ends of the subnormal and normal ranges, so a helper that starts
// at the smallest normal number fails on the first two.
TEST(Fp, PositiveFinite) {
    const double accepted[] = {
        4.9e-324,                        // smallest subnormal
        from_bits(0x000fffffffffffffu),  // largest subnormal
        0x1p-1022,                       // smallest normal
        1.0,
        1.7976931348623157e308,  // largest finite
    };
    for (double x : accepted) EXPECT_TRUE(is_positive_finite(x)) << x;
    const double rejected[] = {
        0.0,
        -0.0,
        -1.0,
        -4.9e-324,
        -kMax,
        kNaN,
        -kNaN,
        kInf,
        -kInf,
        from_bits(0x7ff0000000000001u),  // signalling-pattern NaN
        from_bits(0xfff8000000000001u),  // negative NaN with payload
    };
    for (double x : rejected) EXPECT_FALSE(is_positive_finite(x)) << x;
}

// A double is infinite or NaN exactly when all eleven exponent bits are set, whatever the sign.
// 0x7fefffffffffffff is the largest finite value and the very next pattern, 0x7ff0000000000000, is
// infinity.
TEST(Fp, FinitenessIsTheExponentField) {
    struct Row {
        std::uint64_t bits;
        bool finite;
    };
    const Row rows[] = {
        {0x0000000000000000u, true},  {0x8000000000000000u, true},  {0x0000000000000001u, true},
        {0x7fefffffffffffffu, true},  {0xffefffffffffffffu, true},  {0x7ff0000000000000u, false},
        {0xfff0000000000000u, false}, {0x7ff8000000000000u, false}, {0x7ff0000000000001u, false},
        {0xffffffffffffffffu, false},
    };
    for (const Row& r : rows) EXPECT_EQ(is_finite(from_bits(r.bits)), r.finite) << std::hex << r.bits;
}

TEST(Fp, NaNIgnoringMinMax) {
    struct Row {
        double a, b, lo, hi;
    };
    const Row rows[] = {
        {kNaN, 2.0, 2.0, 2.0}, {3.0, kNaN, 3.0, 3.0},      {1.0, 2.0, 1.0, 2.0},
        {2.0, 1.0, 1.0, 2.0},  {-kInf, kInf, -kInf, kInf},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(min_ignoring_nan(r.a, r.b), r.lo) << r.a << ", " << r.b;
        EXPECT_EQ(max_ignoring_nan(r.a, r.b), r.hi) << r.a << ", " << r.b;
    }
    EXPECT_TRUE(std::isnan(min_ignoring_nan(kNaN, kNaN)));
    EXPECT_TRUE(std::isnan(max_ignoring_nan(kNaN, kNaN)));
    // Equal operands: "a when a < b, b otherwise" gives b for min, and likewise b for max.
    EXPECT_TRUE(std::signbit(min_ignoring_nan(0.0, -0.0)));
    // Since -0.0 < 0.0 is false, the second operand comes back and the sign bit is clear.
    EXPECT_FALSE(std::signbit(min_ignoring_nan(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max_ignoring_nan(0.0, -0.0)));
}

TEST(Fp, TotalOrderSort) {
    std::vector<double> v{1.0, kNaN, 0.0, -kNaN, -0.0, -kInf, kInf, -1.0};
    // Plain < is no strict weak ordering once NaN is present, which std::stable_sort requires,
    // hence the total order.
    std::stable_sort(v.begin(), v.end(), total_order_less);
    ASSERT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
    EXPECT_EQ(v[1], -kInf);
    EXPECT_EQ(v[2], -1.0);
    // The two zeros compare equal, so only the sign bit shows that -0.0 was placed before 0.0.
    EXPECT_TRUE(v[3] == 0.0 && std::signbit(v[3]));
    EXPECT_TRUE(v[4] == 0.0 && !std::signbit(v[4]));
    EXPECT_EQ(v[5], 1.0);
    EXPECT_EQ(v[6], kInf);
    EXPECT_TRUE(std::isnan(v[7]) && !std::signbit(v[7]));
}

// The bit-pattern step agrees with the library's nextafter towards -inf
// across signs, zeros, subnormals, the normal boundary and the largest doubles.
TEST(Fp, NextBelowMatchesNextafter) {
    constexpr double DMAX = std::numeric_limits<double>::max();
    constexpr double DTRUE_MIN = std::numeric_limits<double>::denorm_min();
    for (const double x : {1.0, -1.0, 0.0, -0.0, DTRUE_MIN, -DTRUE_MIN, MIN_NORMAL, -MIN_NORMAL, DMAX, -DMAX, 0.5,
                           0.9248252150232321, -3.5e200, 1e-310}) {
        const double want = std::nextafter(x, -std::numeric_limits<double>::infinity());
        // Bits are compared because the step down from the smallest subnormal must give +0.0,
        // which == cannot tell from -0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(next_below(x)), std::bit_cast<std::uint64_t>(want)) << x;
    }
    static_assert(next_below(1.0) < 1.0);
}

}  // namespace
}  // namespace tavrilon
