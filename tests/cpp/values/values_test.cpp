/*
 * Pins down the numeric rules of the basic value types, down to single bits where rounding or the
 * sign of zero matters. It starts with tests on raw doubles and moves on to vector arithmetic, the
 * rule for when a vector counts as zero, normalisation, axis construction and tolerances. The zero
 * rule ties several of these together, since normalising and building an axis must reject the same
 * vectors. Tables of rows cover the boundaries, and a random sweep compares normalisation with its
 * plain formula. The last test checks that records compare like their IEEE fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "values/axis.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "test_support.hpp"
#include "values/tolerance.hpp"
#include "values/vector.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Finiteness, positive-finite test, NaN-ignoring min/max, total order.

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

TEST(Fp, PositiveFinite) {
    // Both ends of the subnormal range and of the normal range are listed, so a test that treats
    // subnormals as zero, or stops short of the largest value, would fail.
    const double accepted[] = {
        4.9e-324,                        // smallest subnormal
        from_bits(0x000fffffffffffffu),  // largest subnormal
        0x1p-1022,                       // smallest normal
        1.0,
        1.7976931348623157e308,  // largest finite
    };
    for (double x : accepted) EXPECT_TRUE(is_positive_finite(x)) << x;
    // Negative numbers and NaNs with the sign bit set are included because a comparison of raw
    // bits could mistake them for large values.
    const double rejected[] = {
        0.0, -0.0, -1.0, -4.9e-324, -kMax, kNaN, -kNaN, kInf, -kInf,
        from_bits(0x7ff0000000000001u),  // signalling-pattern NaN
        from_bits(0xfff8000000000001u),  // negative NaN with payload
    };
    for (double x : rejected) EXPECT_FALSE(is_positive_finite(x)) << x;
}

TEST(Fp, FinitenessIsTheExponentField) {
    struct Row {
        std::uint64_t bits;
        bool finite;
    };
    // A double is finite unless its 11 exponent bits are all ones. 0x7fef... is the largest finite
    // value, and the next pattern, 0x7ff0..., is infinity. Sign and fraction bits make no
    // difference.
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
        {kNaN, 2.0, 2.0, 2.0}, {3.0, kNaN, 3.0, 3.0}, {1.0, 2.0, 1.0, 2.0},
        {2.0, 1.0, 1.0, 2.0},  {-kInf, kInf, -kInf, kInf},
    };
    // A bare "a < b ? a : b" returns 2 for (NaN, 2), but it would return NaN for (3, NaN). The
    // first two rows therefore place the NaN on each side in turn.
    for (const Row& r : rows) {
        EXPECT_EQ(min_ignoring_nan(r.a, r.b), r.lo) << r.a << ", " << r.b;
        EXPECT_EQ(max_ignoring_nan(r.a, r.b), r.hi) << r.a << ", " << r.b;
    }
    EXPECT_TRUE(std::isnan(min_ignoring_nan(kNaN, kNaN)));
    EXPECT_TRUE(std::isnan(max_ignoring_nan(kNaN, kNaN)));
    // Equal operands: "a when a < b, b otherwise" gives b for min, and likewise b for max.
    EXPECT_TRUE(std::signbit(min_ignoring_nan(0.0, -0.0)));
    // The two zeros compare equal, so EXPECT_EQ could not tell which operand came back. The sign
    // bit shows that it was the second one.
    EXPECT_FALSE(std::signbit(min_ignoring_nan(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(max_ignoring_nan(0.0, -0.0)));
}

TEST(Fp, TotalOrderSort) {
    // The expected order is negative NaN, -inf, -1, -0.0, 0.0, 1, inf, positive NaN. Plain < is
    // not a valid ordering for a sort once NaNs are present, and it would also leave the two zeros
    // unordered.
    std::vector<double> v{1.0, kNaN, 0.0, -kNaN, -0.0, -kInf, kInf, -1.0};
    std::stable_sort(v.begin(), v.end(), total_order_less);
    ASSERT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
    EXPECT_EQ(v[1], -kInf);
    EXPECT_EQ(v[2], -1.0);
    EXPECT_TRUE(v[3] == 0.0 && std::signbit(v[3]));
    EXPECT_TRUE(v[4] == 0.0 && !std::signbit(v[4]));
    EXPECT_EQ(v[5], 1.0);
    EXPECT_EQ(v[6], kInf);
    EXPECT_TRUE(std::isnan(v[7]) && !std::signbit(v[7]));
}

// ---------------------------------------------------------------------------
// Vector arithmetic: summation orders and magnitudes.

TEST(VectorArithmetic, DotSumsXYFirstThenZ) {
    // (1e16 + 1) + -1e16 rounds the 1 away; (-1e16 + 1e16) + 1 keeps it.
    EXPECT_EQ(dot(Vector3D{1e16, 1, -1e16}, Vector3D{1, 1, 1}), 0.0);
    EXPECT_EQ(dot(Vector3D{-1e16, 1e16, 1}, Vector3D{1, 1, 1}), 1.0);
    // Doubles near 1e16 are 2 apart, so adding 1 falls halfway between two of them and rounds to
    // the even one, 1e16.
    EXPECT_EQ(dot(Vector2D{1e16, 1}, Vector2D{1, 1}), 1e16);
}

TEST(VectorArithmetic, CrossIsRightHanded) {
    EXPECT_EQ(cross(Vector3D{1, 0, 0}, Vector3D{0, 1, 0}), (Vector3D{0, 0, 1}));
    EXPECT_EQ(cross(Vector3D{0, 1, 0}, Vector3D{0, 0, 1}), (Vector3D{1, 0, 0}));
    EXPECT_EQ(cross(Vector3D{0, 0, 1}, Vector3D{1, 0, 0}), (Vector3D{0, 1, 0}));
    // All six products take part: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). The unit-vector
    // cases above would miss an error in a term that is zero there.
    EXPECT_EQ(cross(Vector3D{1, 2, 3}, Vector3D{4, 5, 6}), (Vector3D{-3, 6, -3}));
}

TEST(VectorArithmetic, MagnitudeAndDistance) {
    struct Row {
        Vector3D v;
        double expected;
    };
    // The plain square root of the sum of squares is expected, with its limits. 1.4e154 squared is
    // 1.96e308, just over the largest double, so the length is infinite although the vector is
    // finite.
    const Row rows[] = {
        {{3, 4, 0}, 5.0},
        {{0, 0, -2}, 2.0},
        {{1e200, 0, 0}, kInf},  // no rescaling
        {{1.4e154, 0, 0}, kInf},
        {{1e-200, 0, 0}, 0.0},  // underflows for the same reason
        {{kNaN, 0, 0}, kNaN},
    };
    for (const Row& r : rows) {
        const double m = magnitude(r.v);
        // NaN never equals itself, so an expected NaN needs its own check.
        if (std::isnan(r.expected)) {
            EXPECT_TRUE(std::isnan(m)) << r.v;
        } else {
            EXPECT_EQ(m, r.expected) << r.v;
        }
    }
    EXPECT_EQ(magnitude(Vector2D{3, 4}), 5.0);
    EXPECT_EQ(distance(Point3D{1, 1, 1}, Point3D{4, 5, 1}), 5.0);
    EXPECT_EQ(distance(Point2D{-1, -1}, Point2D{2, 3}), 5.0);
}

TEST(VectorArithmetic, PointVectorAffineOps) {
    const Point3D p{1, 2, 3};
    const Point3D q{-4, 0.5, 8};
    // These small values and their differences are exact in binary, so going from p to q and back
    // loses nothing. For arbitrary doubles the identity holds only approximately.
    EXPECT_EQ(p + (q - p), q);
    EXPECT_EQ((q - p), (Vector3D{-5, -1.5, 5}));
    EXPECT_EQ(Vector3D(1, 2, 3) * 2.0, (Vector3D{2, 4, 6}));
    EXPECT_EQ(-2.0 * Vector3D(1, 2, 3), (Vector3D{-2, -4, -6}));
}

// ---------------------------------------------------------------------------
// Zero-vector rule and normalisation.

struct ZeroRow {
    const char* label;
    Vector3D v;
    bool zero;
};

class ZeroVectorRule : public ::testing::TestWithParam<ZeroRow> {};

// One rule seen from three sides: is_zero, normalized and Axis3D::make must agree on each row. If
// one of them used another threshold, a vector could pass the check and still fail to give a
// direction.
TEST_P(ZeroVectorRule, Boundary) {
    const ZeroRow& r = GetParam();
    EXPECT_EQ(is_zero(r.v), r.zero);
    EXPECT_EQ(normalized(r.v).has_value(), !r.zero);
    const auto axis = Axis3D::make({0, 0, 0}, r.v);
    if (r.zero) {
        ASSERT_FALSE(axis.has_value());
        EXPECT_EQ(axis.error(), FrameConstructionError::NullDirection);
    } else {
        ASSERT_TRUE(axis.has_value());
    }
}

// A vector is zero when its squared length is at most 2^-1022, about 2.225e-308. So 1e-154,
// squaring to 1e-308, is zero, while 1.5e-154, squaring to 2.25e-308, is not. The row just above
// the minimum lands two subnormal steps over the limit.
INSTANTIATE_TEST_SUITE_P(
    Rows, ZeroVectorRule,
    ::testing::Values(
        ZeroRow{"exact_zero", {0, 0, 0}, true}, ZeroRow{"negative_zeros", {-0.0, -0.0, -0.0}, true},
        ZeroRow{"x_1e_minus154", {1e-154, 0, 0}, true}, ZeroRow{"x_1_5e_minus154", {1.5e-154, 0, 0}, false},
        ZeroRow{"z_1e_minus154", {0, 0, -1e-154}, true}, ZeroRow{"all_1e_minus160", {1e-160, 1e-160, 1e-160}, true},
        // 2^-511 squares to exactly 2^-1022: "at most" makes it zero.
        ZeroRow{"exactly_min_normal", {0x1p-511, 0, 0}, true},
        ZeroRow{"just_above_min_normal", {0x1.0000000000001p-511, 0, 0}, false},
        // 3 * 2^-1024 is still below 2^-1022; 2^-1022 + 2^-1074 is above it.
        ZeroRow{"split_over_three_axes", {0x1p-512, 0x1p-512, 0x1p-512}, true},
        ZeroRow{"one_subnormal_step_above", {0x1p-511, 0x1p-537, 0}, false},
        ZeroRow{"smallest_subnormal", {4.9e-324, 4.9e-324, 4.9e-324}, true}, ZeroRow{"one", {0, 1, 0}, false}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Normalized, PlainFormulaBitForBitOnOrdinaryVectors) {
    // Over the whole range where the squared length neither overflows nor is
    // zero, each component is divided by sqrt((x^2 + y^2) + z^2).
    Random rnd(101);
    for (int i = 0; i < 20000; ++i) {
        // The exponent is uniform, so small and large vectors are equally common. At the upper end
        // squares reach about 1e300, still below overflow.
        const double scale = std::pow(10.0, rnd.uniform(-150, 150));
        const Vector3D v = rnd.vector(1.0) * scale;
        const auto n = normalized(v);
        // The parentheses fix the order of the additions. Another order can round differently, and
        // the bit comparison below would then fail.
        const double len = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
        // Leaves out vectors at or near the zero threshold, where normalized may return nothing.
        // In the negated form a NaN would be skipped as well.
        if (!(len * len > 0x1p-1022)) continue;
        ASSERT_TRUE(n.has_value()) << v;
        // Comparing bits catches a difference in the last digit and tells -0.0 from 0.0. ASSERT
        // ends the test at the first mismatch, so a broken formula does not print thousands of
        // failures.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(n->x), std::bit_cast<std::uint64_t>(v.x / len)) << v;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(n->y), std::bit_cast<std::uint64_t>(v.y / len)) << v;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(n->z), std::bit_cast<std::uint64_t>(v.z / len)) << v;
    }
}

TEST(Normalized, BitForBitJustBelowOverflow) {
    // Squared length 1.6e308: finite, so the plain formula applies.
    const Vector3D v{1e154, 6e153, 3e153};
    ASSERT_LT(squared_magnitude(v), kInf);
    const double len = std::sqrt(squared_magnitude(v));
    const auto n = normalized(v);
    ASSERT_TRUE(n.has_value());
    // Equality is exact here, whereas the overflowing rows further down allow 4e-16, because those
    // cannot use the plain formula.
    EXPECT_EQ(*n, (Vector3D{v.x / len, v.y / len, v.z / len}));
}

struct HugeRow {
    Vector3D v;
    Vector3D expected;  // the mathematically exact unit vector, rounded
};

// Googletest finds this overload by argument type and uses it to name a failing row by its input
// vector.
void PrintTo(const HugeRow& r, std::ostream* os) { *os << r.v; }

class NormalizedHuge : public ::testing::TestWithParam<HugeRow> {};

TEST_P(NormalizedHuge, GivesTheUnitVector) {
    const HugeRow& r = GetParam();
    // Guards the table itself: a row whose squared length did not overflow would exercise the
    // ordinary path and prove nothing about huge vectors.
    ASSERT_EQ(squared_magnitude(r.v), kInf);
    const auto n = normalized(r.v);
    ASSERT_TRUE(n.has_value());
    // The tolerance is just under two spacings of doubles at 1, enough for a few roundings but not
    // for a coarse rescaling.
    EXPECT_TRUE(near(*n, r.expected, 4e-16));
    EXPECT_NEAR(magnitude(*n), 1.0, 4e-16);
}

// These are 1/sqrt(2) and 1/sqrt(3), the components of unit vectors along the diagonals of a
// square and a cube.
const double kS2 = 0.7071067811865476;
const double kS3 = 0.5773502691896258;

// In the row of three 1e154 each square is a finite 1e308 and only their sum overflows. With three
// times the largest double even adding the components would overflow. In the last row the length
// is 5e200, so the third component, 1e-300 / 5e200, underflows to 0.
INSTANTIATE_TEST_SUITE_P(Rows, NormalizedHuge,
                         ::testing::Values(HugeRow{{1e200, 0, 0}, {1, 0, 0}}, HugeRow{{0, -1e200, 0}, {0, -1, 0}},
                                           HugeRow{{0, 0, 1e155}, {0, 0, 1}},
                                           HugeRow{{1e200, 1e200, 0}, {kS2, kS2, 0}},
                                           HugeRow{{-1e300, 1e300, 1e300}, {-kS3, kS3, kS3}},
                                           HugeRow{{kMax, kMax, kMax}, {kS3, kS3, kS3}},
                                           HugeRow{{1e154, 1e154, 1e154}, {kS3, kS3, kS3}},
                                           HugeRow{{3e200, 4e200, 1e-300}, {0.6, 0.8, 0}}));

TEST(Normalized, HugeExactUnitResults) {
    // With a single non-zero component the quotient is exactly 1 or -1, so no tolerance is given,
    // even at the largest double.
    EXPECT_EQ(*normalized(Vector3D{1e200, 0, 0}), (Vector3D{1, 0, 0}));
    EXPECT_EQ(*normalized(Vector3D{0, 0, -kMax}), (Vector3D{0, 0, -1}));
    EXPECT_EQ(*normalized(Vector2D{1e200, 0}), (Vector2D{1, 0}));
    const auto v2 = normalized(Vector2D{3e200, -4e200});
    ASSERT_TRUE(v2.has_value());
    EXPECT_NEAR(v2->x, 0.6, 2e-16);
    EXPECT_NEAR(v2->y, -0.8, 2e-16);
}

// The two-dimensional overload must use the same threshold as the three-dimensional one, including
// the boundary value 2^-511, whose square equals the limit and so counts as zero.
TEST(Normalized, TwoDimensionalZeroRule) {
    EXPECT_FALSE(normalized(Vector2D{1e-154, 0}).has_value());
    EXPECT_FALSE(normalized(Vector2D{0x1p-511, 0}).has_value());
    EXPECT_EQ(*normalized(Vector2D{1.5e-154, 0}), (Vector2D{1, 0}));
    EXPECT_EQ(*normalized(Vector2D{0, -4}), (Vector2D{0, -1}));
}

// ---------------------------------------------------------------------------
// Axis3D construction.

struct AxisRow {
    const char* label;
    Point3D origin;
    Vector3D direction;
    // An empty error means that the row expects success, and only then is the unit field looked
    // at.
    std::optional<FrameConstructionError> error;
    Vector3D unit;  // expected direction when construction succeeds
};

class AxisConstruction : public ::testing::TestWithParam<AxisRow> {};

TEST_P(AxisConstruction, Row) {
    const AxisRow& r = GetParam();
    const auto axis = Axis3D::make(r.origin, r.direction);
    if (r.error) {
        ASSERT_FALSE(axis.has_value());
        EXPECT_EQ(axis.error(), *r.error);
    } else {
        // The streamed error is evaluated only when the assertion fails, so error() is not called
        // on a result that holds an axis.
        ASSERT_TRUE(axis.has_value()) << axis.error();
        EXPECT_EQ(axis->direction, r.unit);
        // Equality would accept 0.0 in place of -0.0. The bit comparison makes sure that the
        // origin is stored as given, which the row with -0.0 as its x depends on.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(axis->origin.x), std::bit_cast<std::uint64_t>(r.origin.x));
        EXPECT_EQ(axis->origin, r.origin);
    }
}

using FE = FrameConstructionError;

// The first row is wrong in two ways, an infinite origin and a zero direction, and expects
// NonFinite, so finiteness has to be checked before the length of the direction.
INSTANTIATE_TEST_SUITE_P(
    Rows, AxisConstruction,
    ::testing::Values(AxisRow{"inf_origin_zero_direction", {kInf, 0, 0}, {0, 0, 0}, FE::NonFinite, {}},
                      AxisRow{"nan_origin", {0, 0, kNaN}, {1, 0, 0}, FE::NonFinite, {}},
                      AxisRow{"nan_direction", {0, 0, 0}, {0, kNaN, 0}, FE::NonFinite, {}},
                      AxisRow{"minus_inf_direction", {0, 0, 0}, {0, 0, -kInf}, FE::NonFinite, {}},
                      AxisRow{"zero_direction", {1, 2, 3}, {0, 0, 0}, FE::NullDirection, {}},
                      AxisRow{"tiny_direction", {1, 2, 3}, {1e-154, 0, 0}, FE::NullDirection, {}},
                      AxisRow{"small_direction", {1, 2, 3}, {1.5e-154, 0, 0}, std::nullopt, {1, 0, 0}},
                      AxisRow{"scaled_direction", {-0.0, 5, 6}, {0, 0, 2}, std::nullopt, {0, 0, 1}},
                      AxisRow{"huge_direction", {0, 0, 0}, {1e200, 0, 0}, std::nullopt, {1, 0, 0}},
                      AxisRow{"negative_direction", {0, 0, 0}, {0, -3, 0}, std::nullopt, {0, -1, 0}}),
    [](const auto& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------
// Tolerance.

TEST(ToleranceValues, DefaultsAndConstant) {
    const Tolerance t = Tolerance::default_tolerance();
    EXPECT_EQ(t.confusion, 1e-7);
    EXPECT_EQ(t.angular, 1e-12);
    EXPECT_EQ(t.parametric, 1e-9);
    EXPECT_EQ(Tolerance::MODEL_SIZE, 100000.0);
    // 1e-7 / 100000 must round to the same double as the literal 1e-12, so this equality is exact
    // and ties the two defaults together through the model size.
    EXPECT_EQ(t.angular, t.confusion / Tolerance::MODEL_SIZE);
    EXPECT_EQ(Tolerance{}, t);
}

TEST(ToleranceValues, StoredUnvalidated) {
    // Nothing is rejected or clamped at construction, so code that uses a tolerance has to cope
    // with negative, infinite and NaN fields.
    const Tolerance t{-1.0, kInf, 0.0};
    EXPECT_EQ(t.confusion, -1.0);
    EXPECT_EQ(t.angular, kInf);
    EXPECT_EQ(t.parametric, 0.0);
    const Tolerance n{kNaN, kNaN, kNaN};
    EXPECT_TRUE(std::isnan(n.confusion) && std::isnan(n.angular) && std::isnan(n.parametric));
    EXPECT_NE(n, n);  // IEEE comparison field by field
}

struct ExtentRow {
    Tolerance tol;
    double extent;
    double expected;
};

void PrintTo(const ExtentRow& r, std::ostream* os) {
    *os << "confusion " << r.tol.confusion << ", angular " << r.tol.angular << ", extent " << r.extent;
}

class AngularForExtent : public ::testing::TestWithParam<ExtentRow> {};

// The expected value is the larger of confusion / extent and angular, with a NaN on one side
// ignored.
TEST_P(AngularForExtent, Row) {
    const ExtentRow& r = GetParam();
    const double got = r.tol.angular_for_extent(r.extent);
    if (std::isnan(r.expected)) {
        EXPECT_TRUE(std::isnan(got)) << got;
    } else {
        EXPECT_EQ(got, r.expected) << "extent " << r.extent;
    }
}

// An extent of 10 gives 1e-7 / 10 = 1e-8, which beats angular. At 1e9 the quotient is only 1e-16,
// so angular, 1e-12, acts as the floor. Dividing by 0.0 gives inf, but dividing by -0.0 gives
// -inf, which loses to angular.
INSTANTIATE_TEST_SUITE_P(
    Defaults, AngularForExtent,
    ::testing::Values(ExtentRow{{}, 1.0, 1e-7}, ExtentRow{{}, 10.0, 1e-8}, ExtentRow{{}, 100000.0, 1e-12},
                      ExtentRow{{}, 1e9, 1e-12}, ExtentRow{{}, 0.0, kInf}, ExtentRow{{}, -5.0, 1e-12},
                      ExtentRow{{}, -0.0, 1e-12}, ExtentRow{{}, kInf, 1e-12}, ExtentRow{{}, kNaN, 1e-12},
                      ExtentRow{{}, 0.5, 2e-7}));

// The fields of each Tolerance are confusion, angular and parametric in that order. The negative
// angular values lower the floor, so that quotients which the defaults would hide become visible.
INSTANTIATE_TEST_SUITE_P(
    Custom, AngularForExtent,
    ::testing::Values(
        // A zero confusion over a zero extent is NaN, and so gives angular.
        ExtentRow{{0.0, 1e-12, 1e-9}, 0.0, 1e-12},
        // A NaN angular gives the quotient.
        ExtentRow{{1e-7, kNaN, 1e-9}, 10.0, 1e-8},
        // No clamp beyond the maximum: a negative angular lets a negative quotient through.
        ExtentRow{{1e-7, -1.0, 1e-9}, -1.0, -1e-7},
        // Infinite extent: the larger of 0 and angular.
        ExtentRow{{1e-7, -1.0, 1e-9}, kInf, 0.0},
        // Both NaN: NaN.
        ExtentRow{{kNaN, kNaN, 1e-9}, 1.0, kNaN}));

TEST(ToleranceValues, ReportDistanceAtConfusion) {
    const Tolerance t;
    // The limit belongs to the zero side: a distance equal to confusion is reported as 0.
    EXPECT_EQ(t.report_distance(1e-7), 0.0);
    // The next double above the limit must come back unchanged, which leaves no gap between the
    // two outcomes and shows that confusion is not subtracted.
    const double above = std::nextafter(1e-7, kInf);
    EXPECT_EQ(t.report_distance(above), above);
    EXPECT_EQ(t.report_distance(0.0), 0.0);
    EXPECT_EQ(t.report_distance(5e-8), 0.0);
    EXPECT_EQ(t.report_distance(2.5), 2.5);
    EXPECT_EQ(t.report_distance(kInf), kInf);
    // A NaN distance fails the comparison with confusion, so it is passed on and not turned into
    // 0, which would look like contact.
    EXPECT_TRUE(std::isnan(t.report_distance(kNaN)));
    // With a NaN confusion the test is false and the distance comes back as given.
    EXPECT_EQ((Tolerance{kNaN, 1e-12, 1e-9}).report_distance(0.0), 0.0);
    EXPECT_EQ((Tolerance{kNaN, 1e-12, 1e-9}).report_distance(1e-9), 1e-9);
}

// ---------------------------------------------------------------------------
// Records compare with IEEE equality field by field.

TEST(RecordEquality, IeeeFieldByField) {
    // Comparing the bytes of two records would give the opposite answer in both of these cases:
    // the zeros differ in their sign bit, and the two NaNs can be identical.
    EXPECT_EQ((Point3D{0.0, 1, 2}), (Point3D{-0.0, 1, 2}));
    EXPECT_NE((Point3D{kNaN, 1, 2}), (Point3D{kNaN, 1, 2}));
    EXPECT_EQ((Vector2D{-0.0, 0.0}), (Vector2D{0.0, -0.0}));
    EXPECT_NE((Vector3D{0, 0, kNaN}), (Vector3D{0, 0, kNaN}));
    EXPECT_EQ((CurveProjection{1.5, -0.0}), (CurveProjection{1.5, 0.0}));
    EXPECT_NE((CurveProjection{kNaN, 0.0}), (CurveProjection{kNaN, 0.0}));
    EXPECT_EQ((SurfaceProjection{1, 2, 3}), (SurfaceProjection{1, 2, 3}));
    // Only the last field differs, so a comparison that stopped early would fail here.
    EXPECT_NE((SurfaceProjection{1, 2, 3}), (SurfaceProjection{1, 2, 4}));
}

}  // namespace
}  // namespace tavrilon
