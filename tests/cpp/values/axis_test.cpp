/*
 * Puts Axis3D::make through a single table, one test run for each row. A row gives an origin and a
 * direction, and its optional error decides which branch runs: the failure branch compares the
 * error code, the success branch compares the stored origin and the direction scaled to unit
 * length.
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
#include "values/axis.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// ---------------------------------------------------------------------------
// Axis3D construction.

struct AxisRow {
    const char* label;
    Point3D origin;
    Vector3D direction;
    std::optional<FrameConstructionError> error;
    // Read only when error is empty, so the failing rows leave it as {}.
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
        ASSERT_TRUE(axis.has_value()) << axis.error();
        EXPECT_EQ(axis->direction, r.unit);
        // The scaled_direction row has -0.0 as origin x, and == treats it as equal to 0.0, so only
        // the bits show that the sign survived.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(axis->origin.x), std::bit_cast<std::uint64_t>(r.origin.x));
        EXPECT_EQ(axis->origin, r.origin);
    }
}

using FE = FrameConstructionError;

// The first row is both infinite and null and expects NonFinite, so that check wins. Squaring
// 1e-154 gives 1e-308, below the smallest normal double of about 2.225e-308, while 1.5e-154
// squares to 2.25e-308, just above it.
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

}  // namespace
}  // namespace tavrilon
