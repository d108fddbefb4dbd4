// The platform layer against the plain scalar operations it stands for: each
// lane of F64x2 must give the scalar result bit for bit, in the native form
// and in the fallback (TAVRILON_PORTABLE) alike.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "test_support.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {
namespace {

using platform::F64x2;
using platform::Mask64x2;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Operands that tell rounding, signed zeros, subnormals and NaN apart.
const std::vector<double>& operands() {
    // Sixteen values, built once on the first call, giving 256 pairs. Among them 1e300 * 1e300
    // overflows, 1e-300 * 1e-300 underflows to zero, and 0.0 / 0.0 and kInf - kInf give NaN.
    static const std::vector<double> values{0.0,    -0.0,     1.0,       -1.0, 0.1,   -2.5, 3.0,   1e300,
                                            1e-300, 4.9e-324, -4.9e-324, kInf, -kInf, kNaN, -kNaN, 0.7853981633974483};
    return values;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Equal bits, or both NaN (the payload a NaN carries is the processor's).
::testing::AssertionResult same(double expected, double actual) {
    // The bits are compared because == would accept 0.0 for -0.0. Two NaNs pass whatever their
    // sign, so a caller that cares about the sign of a NaN has to check it separately.
    if (bits(expected) == bits(actual) || (std::isnan(expected) && std::isnan(actual))) {
        return ::testing::AssertionSuccess();
    }
    // std::hex stays set on the stream but changes only integers, so the second double is still
    // printed in decimal.
    return ::testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << bits(expected) << "), got "
                                         << actual << " (0x" << bits(actual) << ")";
}

// Calls check(a, b) for every pair of operands, the pair side by side in two lanes.
template <class Check>
void for_lane_pairs(const Check& check) {
    const std::vector<double>& v = operands();
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = 0; j < v.size(); ++j) {
            // Index 0 is paired with 15, 1 with 14 and so on, which exposes an operation that
            // swaps lanes or copies one into the other. The size is even, so i and k never meet;
            // with an odd size the middle value would fill both lanes.
            const std::size_t k = v.size() - 1 - i;  // a different pair in the other lane
            check(F64x2{v[i], v[k]}, F64x2{v[j], v[j]});
        }
    }
}

// The sine must keep the sign of a zero argument, and an infinite argument has no sine or cosine,
// so both results are NaN.
TEST(Platform, SinCosOfExactAndSignedArguments) {
    const auto zero = platform::sin_cos(0.0);
    EXPECT_TRUE(same(0.0, zero.s));
    EXPECT_TRUE(same(1.0, zero.c));
    EXPECT_TRUE(same(-0.0, platform::sin_cos(-0.0).s));
    const auto nan = platform::sin_cos(kNaN);
    EXPECT_TRUE(std::isnan(nan.s) && std::isnan(nan.c));
    const auto inf = platform::sin_cos(kInf);
    EXPECT_TRUE(std::isnan(inf.s) && std::isnan(inf.c));
}

TEST(Platform, SinCosWithinOneUlpOfSinAndCos) {
    // The rounding that builds up in x does no harm, since both sides are computed from the same
    // x. The range covers more than twelve full turns, so the reduction of the argument is
    // exercised on both signs.
    for (double x = -40.0; x <= 40.0; x += 0.37) {
        const auto r = platform::sin_cos(x);
        const double s = std::sin(x);
        const double c = std::cos(x);
        // The allowance is the gap from s to the next double above it. As s is at most 1, stepping
        // towards 2.0 always moves, so the gap is never zero.
        EXPECT_LE(std::fabs(r.s - s), std::fabs(std::nextafter(s, 2.0) - s)) << x;
        EXPECT_LE(std::fabs(r.c - c), std::fabs(std::nextafter(c, 2.0) - c)) << x;
    }
}

TEST(Platform, ArithmeticIsScalarPerLane) {
    for_lane_pairs([](F64x2 a, F64x2 b) {
        const F64x2 sum = a + b;
        const F64x2 difference = a - b;
        const F64x2 product = a * b;
        const F64x2 quotient = a / b;
        const F64x2 negated = -a;
        // A plain double on either side must act on both lanes alike.
        const F64x2 scaled = 2.0 * a;
        const F64x2 shifted = a - 0.5;
        F64x2 accumulated = a;
        accumulated += b;
        accumulated *= b;
        for (int l = 0; l < 2; ++l) {
            EXPECT_TRUE(same(a[l] + b[l], sum[l]));
            EXPECT_TRUE(same(a[l] - b[l], difference[l]));
            EXPECT_TRUE(same(a[l] * b[l], product[l]));
            EXPECT_TRUE(same(a[l] / b[l], quotient[l]));
            // Negation must flip the sign bit: -a turns 0.0 into -0.0, where 0.0 - a would give
            // 0.0.
            EXPECT_TRUE(same(-a[l], negated[l]));
            EXPECT_TRUE(same(2.0 * a[l], scaled[l]));
            EXPECT_TRUE(same(a[l] - 0.5, shifted[l]));
            EXPECT_TRUE(same((a[l] + b[l]) * b[l], accumulated[l]));
        }
    });
}

TEST(Platform, ComparisonsGiveFullLaneMasks) {
    // A true lane has all 64 bits set, which reads as -1 in a signed integer, and a false lane has
    // none. This is what lets & and ~ act as logical and and not.
    const auto lane = [](bool x) { return x ? std::int64_t{-1} : std::int64_t{0}; };
    for_lane_pairs([&](F64x2 a, F64x2 b) {
        const Mask64x2 lt = a < b;
        const Mask64x2 gt = a > b;
        const Mask64x2 le = a <= b;
        const Mask64x2 ge = a >= b;
        const Mask64x2 eq = a == b;
        const Mask64x2 ne = a != b;
        const Mask64x2 both = lt & le;
        // This is not the same as ge: with a NaN in the lane both a < b and a >= b are false, so
        // not_lt is -1 while ge is 0.
        const Mask64x2 not_lt = ~lt;
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(lane(a[l] < b[l]), lt[l]);
            EXPECT_EQ(lane(a[l] > b[l]), gt[l]);
            EXPECT_EQ(lane(a[l] <= b[l]), le[l]);
            EXPECT_EQ(lane(a[l] >= b[l]), ge[l]);
            EXPECT_EQ(lane(a[l] == b[l]), eq[l]);
            EXPECT_EQ(lane(a[l] != b[l]), ne[l]);
            EXPECT_EQ(lane(a[l] < b[l] && a[l] <= b[l]), both[l]);
            EXPECT_EQ(lane(!(a[l] < b[l])), not_lt[l]);
        }
    });
}

TEST(Platform, SelectSqrtFabsPerLane) {
    for_lane_pairs([](F64x2 a, F64x2 b) {
        // Where either operand is NaN the comparison is false, so the lane of b is chosen.
        const F64x2 chosen = platform::select(a < b, a, b);
        const F64x2 root = platform::sqrt(a);
        const F64x2 magnitude = platform::fabs(a);
        for (int l = 0; l < 2; ++l) {
            EXPECT_TRUE(same(a[l] < b[l] ? a[l] : b[l], chosen[l]));
            EXPECT_TRUE(same(std::sqrt(a[l]), root[l]));
            EXPECT_TRUE(same(std::fabs(a[l]), magnitude[l]));
            // same() takes any two NaNs as equal, so this line is what catches a sign left on
            // -kNaN.
            EXPECT_FALSE(std::signbit(magnitude[l]));
        }
    });
}

// The result is the second operand unless the comparison is strictly true. The maximum of 3.0 and
// NaN is therefore NaN here, where the NaN-ignoring form gives 3.0; the maximum of NaN and 3.0 is
// 3.0 in both.
TEST(Platform, ElseSecondMinMaxPickTheSecondOnTiesAndNaN) {
    for_lane_pairs([](F64x2 a, F64x2 b) {
        const F64x2 hi = platform::max_else_second(a, b);
        const F64x2 lo = platform::min_else_second(a, b);
        for (int l = 0; l < 2; ++l) {
            EXPECT_TRUE(same(a[l] > b[l] ? a[l] : b[l], hi[l])) << a[l] << " " << b[l];
            EXPECT_TRUE(same(a[l] < b[l] ? a[l] : b[l], lo[l])) << a[l] << " " << b[l];
            // With a number second, the NaN-ignoring rules give the same.
            if (b[l] == b[l]) {
                EXPECT_TRUE(same(max_ignoring_nan(a[l], b[l]), hi[l])) << a[l] << " " << b[l];
                EXPECT_TRUE(same(min_ignoring_nan(a[l], b[l]), lo[l])) << a[l] << " " << b[l];
            }
        }
    });
}

// The unqualified names are the scalar rules from values/fp.hpp and serve as the reference; the
// platform names are overloaded for lanes and for plain doubles. Unlike the forms above, a NaN in
// either position gives way to the number.
TEST(Platform, NaNIgnoringMinMaxAsTheScalarRules) {
    for_lane_pairs([](F64x2 a, F64x2 b) {
        const F64x2 hi = platform::max_ignoring_nan(a, b);
        const F64x2 lo = platform::min_ignoring_nan(a, b);
        for (int l = 0; l < 2; ++l) {
            EXPECT_TRUE(same(max_ignoring_nan(a[l], b[l]), hi[l])) << a[l] << " " << b[l];
            EXPECT_TRUE(same(min_ignoring_nan(a[l], b[l]), lo[l])) << a[l] << " " << b[l];
            // The scalar forms under the platform names, for code written for both.
            EXPECT_TRUE(same(platform::max_ignoring_nan(a[l], b[l]), hi[l])) << a[l] << " " << b[l];
            EXPECT_TRUE(same(platform::min_ignoring_nan(a[l], b[l]), lo[l])) << a[l] << " " << b[l];
        }
    });
}

}  // namespace
}  // namespace tavrilon
