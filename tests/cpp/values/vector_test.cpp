#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "test_support.hpp"
#include "values/axis.hpp"
#include "values/vector.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Vector arithmetic: summation orders and magnitudes.

TEST(VectorArithmetic, DotSumsXYFirstThenZ) {
    // (1e16 + 1) + -1e16 rounds the 1 away; (-1e16 + 1e16) + 1 keeps it.
    EXPECT_EQ(dot(Vector3D{1e16, 1, -1e16}, Vector3D{1, 1, 1}), 0.0);
    EXPECT_EQ(dot(Vector3D{-1e16, 1e16, 1}, Vector3D{1, 1, 1}), 1.0);
    EXPECT_EQ(dot(Vector2D{1e16, 1}, Vector2D{1, 1}), 1e16);
}

TEST(VectorArithmetic, CrossIsRightHanded) {
    EXPECT_EQ(cross(Vector3D{1, 0, 0}, Vector3D{0, 1, 0}), (Vector3D{0, 0, 1}));
    EXPECT_EQ(cross(Vector3D{0, 1, 0}, Vector3D{0, 0, 1}), (Vector3D{1, 0, 0}));
    EXPECT_EQ(cross(Vector3D{0, 0, 1}, Vector3D{1, 0, 0}), (Vector3D{0, 1, 0}));
    EXPECT_EQ(cross(Vector3D{1, 2, 3}, Vector3D{4, 5, 6}), (Vector3D{-3, 6, -3}));
}

TEST(VectorArithmetic, MagnitudeAndDistance) {
    struct Row {
        Vector3D v;
        double expected;
    };
    const Row rows[] = {
        {{3, 4, 0}, 5.0},        {{0, 0, -2}, 2.0},     {{1e200, 0, 0}, kInf},  // no rescaling
        {{1.4e154, 0, 0}, kInf}, {{1e-200, 0, 0}, 0.0},  // underflows for the same reason
        {{kNaN, 0, 0}, kNaN},
    };
    for (const Row& r : rows) {
        const double m = magnitude(r.v);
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

// ---------------------------------------------------------------------------
// Zero-vector rule and normalisation.

struct ZeroRow {
    const char* label;
    Vector3D v;
    bool zero;
};

class ZeroVectorRule : public ::testing::TestWithParam<ZeroRow> {};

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

INSTANTIATE_TEST_SUITE_P(Rows, ZeroVectorRule,
                         ::testing::Values(ZeroRow{"exact_zero", {0, 0, 0}, true},
                                           ZeroRow{"negative_zeros", {-0.0, -0.0, -0.0}, true},
                                           ZeroRow{"x_1e_minus154", {1e-154, 0, 0}, true},
                                           ZeroRow{"x_1_5e_minus154", {1.5e-154, 0, 0}, false},
                                           ZeroRow{"z_1e_minus154", {0, 0, -1e-154}, true},
                                           ZeroRow{"all_1e_minus160", {1e-160, 1e-160, 1e-160}, true},
        // 2^-511 squares to exactly 2^-1022: "at most" makes it zero.
                                           ZeroRow{"exactly_min_normal", {0x1p-511, 0, 0}, true},
                                           ZeroRow{"just_above_min_normal", {0x1.0000000000001p-511, 0, 0}, false},
                                           // 3 * 2^-1024 is still below 2^-1022; 2^-1022 + 2^-1074 is above it.
                                           ZeroRow{"split_over_three_axes", {0x1p-512, 0x1p-512, 0x1p-512}, true},
                                           ZeroRow{"one_subnormal_step_above", {0x1p-511, 0x1p-537, 0}, false},
                                           ZeroRow{"smallest_subnormal", {4.9e-324, 4.9e-324, 4.9e-324}, true},
                                           ZeroRow{"one", {0, 1, 0}, false}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(Normalized, PlainFormulaBitForBitOnOrdinaryVectors) {
    // Over the whole range where the squared length neither overflows nor is
    // zero, each component is divided by sqrt((x^2 + y^2) + z^2).
    Random rnd(101);
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, rnd.uniform(-150, 150));
        const Vector3D v = rnd.vector(1.0) * scale;
        const auto n = normalized(v);
        const double len = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
        if (!(len * len > 0x1p-1022)) continue;
        ASSERT_TRUE(n.has_value()) << v;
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
    EXPECT_EQ(*n, (Vector3D{v.x / len, v.y / len, v.z / len}));
}

struct HugeRow {
    Vector3D v;
    Vector3D expected;  // the mathematically exact unit vector, rounded
};

void PrintTo(const HugeRow& r, std::ostream* os) { *os << r.v; }

class NormalizedHuge : public ::testing::TestWithParam<HugeRow> {};

TEST_P(NormalizedHuge, GivesTheUnitVector) {
    const HugeRow& r = GetParam();
    ASSERT_EQ(squared_magnitude(r.v), kInf);
    const auto n = normalized(r.v);
    ASSERT_TRUE(n.has_value());
    EXPECT_TRUE(near(*n, r.expected, 4e-16));
    EXPECT_NEAR(magnitude(*n), 1.0, 4e-16);
}

const double kS2 = 0.7071067811865476;
const double kS3 = 0.5773502691896258;

INSTANTIATE_TEST_SUITE_P(Rows, NormalizedHuge,
                         ::testing::Values(HugeRow{{1e200, 0, 0}, {1, 0, 0}}, HugeRow{{0, -1e200, 0}, {0, -1, 0}},
                                           HugeRow{{0, 0, 1e155}, {0, 0, 1}}, HugeRow{{1e200, 1e200, 0}, {kS2, kS2, 0}},
                                           HugeRow{{-1e300, 1e300, 1e300}, {-kS3, kS3, kS3}},
                                           HugeRow{{kMax, kMax, kMax}, {kS3, kS3, kS3}},
                                           HugeRow{{1e154, 1e154, 1e154}, {kS3, kS3, kS3}},
                                           HugeRow{{3e200, 4e200, 1e-300}, {0.6, 0.8, 0}}));

TEST(Normalized, HugeExactUnitResults) {
    EXPECT_EQ(*normalized(Vector3D{1e200, 0, 0}), (Vector3D{1, 0, 0}));
    EXPECT_EQ(*normalized(Vector3D{0, 0, -kMax}), (Vector3D{0, 0, -1}));
    EXPECT_EQ(*normalized(Vector2D{1e200, 0}), (Vector2D{1, 0}));
    const auto v2 = normalized(Vector2D{3e200, -4e200});
    ASSERT_TRUE(v2.has_value());
    EXPECT_NEAR(v2->x, 0.6, 2e-16);
    EXPECT_NEAR(v2->y, -0.8, 2e-16);
}

TEST(Normalized, TwoDimensionalZeroRule) {
    EXPECT_FALSE(normalized(Vector2D{1e-154, 0}).has_value());
    EXPECT_FALSE(normalized(Vector2D{0x1p-511, 0}).has_value());
    EXPECT_EQ(*normalized(Vector2D{1.5e-154, 0}), (Vector2D{1, 0}));
    EXPECT_EQ(*normalized(Vector2D{0, -4}), (Vector2D{0, -1}));
}

// ---------------------------------------------------------------------------
// Magnitudes that survive overflow and underflow of the squared length.

TEST(MagnitudeAtScale, ScaledVectorsKeepTheirLength) {
    // A 3-4-12 vector has length 13 exactly; scaled by a power of two every
    // rescaled measure must give 13 times that power, bit for bit, where the
    // plain formula overflows or loses the bits.
    for (int e : {-1074 + 4, -1060, -600, -540, -520, 0, 500, 520, 600, 1019}) {
        const double s = std::ldexp(1.0, e);
        const Vector3D v{3 * s, 4 * s, 12 * s};
        if (!is_finite(v.z)) continue;
        EXPECT_EQ(magnitude_at_any_scale(v), 13 * s) << e;
        EXPECT_EQ(magnitude_at_any_scale(Vector2D{3 * s, -4 * s}), 5 * s) << e;
        const double plain = magnitude(v);
        if (plain == kInf) {
            EXPECT_EQ(magnitude_without_overflow(v), 13 * s) << e;
        } else {
            // Where the squared length does not overflow the plain formula is kept.
            EXPECT_EQ(magnitude_without_overflow(v), plain) << e;
        }
    }
}

TEST(MagnitudeAtScale, ZeroLargestAndNonFinite) {
    EXPECT_EQ(magnitude_at_any_scale(Vector3D{0, -0.0, 0}), 0.0);
    EXPECT_EQ(magnitude_without_overflow(Vector3D{0, 0, 0}), 0.0);
    // The smallest subnormal is not rounded to zero.
    EXPECT_EQ(magnitude_at_any_scale(Vector3D{0, 4.9e-324, 0}), 4.9e-324);
    // The largest double in one axis is its own length, not +inf.
    EXPECT_EQ(magnitude_at_any_scale(Vector3D{0, 0, -kMax}), kMax);
    EXPECT_EQ(magnitude_without_overflow(Vector3D{kMax, 0, 0}), kMax);
    // A length beyond the largest double is +inf, not NaN.
    EXPECT_EQ(magnitude_at_any_scale(Vector3D{kMax, kMax, 0}), kInf);
    EXPECT_EQ(magnitude_without_overflow(Vector3D{kMax, kMax, kMax}), kInf);
    // Non-finite components give what the plain formula gives.
    EXPECT_EQ(magnitude_at_any_scale(Vector3D{kInf, 1, 0}), kInf);
    EXPECT_EQ(magnitude_without_overflow(Vector3D{1, -kInf, 1e300}), kInf);
    EXPECT_TRUE(std::isnan(magnitude_at_any_scale(Vector3D{kNaN, 1e-300, 0})));
    EXPECT_TRUE(std::isnan(magnitude_without_overflow(Vector3D{1e300, kNaN, 0})));
}

}  // namespace
}  // namespace tavrilon
