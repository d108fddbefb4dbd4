/*
 * Checks how Frame3D is built: the fixed world frame, make from an origin, a z and an x hint, and
 * from_z, which picks the hint itself. Failures are tables of inputs with the expected
 * FrameConstructionError, and they also fix which error wins when several apply. Results are
 * compared exactly where the arithmetic allows it, otherwise through is_right_handed_unit and
 * small bounds. The from_z tests build on make: the expected frame is the one make gives for the
 * normalised z and the expected world axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "test_support.hpp"
#include "values/frame.hpp"
#include "values/frame_error.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;
using FE = FrameConstructionError;

TEST(WorldFrame, Directions) {
    const Frame3D w = Frame3D::world();
    EXPECT_EQ(w.origin, (Point3D{0, 0, 0}));
    EXPECT_EQ(w.x_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(w.y_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(w.z_direction, (Vector3D{0, 0, 1}));
}

// ---------------------------------------------------------------------------
// Frame3D::make failures, in check order: every coordinate's finiteness, then
// the length of z, then of the hint, then parallelism.

struct FailRow {
    // Becomes the name of the test case, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* label;
    Point3D origin;
    Vector3D z;
    Vector3D hint;
    FE error;
};

class FrameMakeFails : public ::testing::TestWithParam<FailRow> {};

// The ASSERT ends the test when a frame was built after all, since error() has a meaning only
// without a value.
TEST_P(FrameMakeFails, Row) {
    const FailRow& r = GetParam();
    const auto f = Frame3D::make(r.origin, r.z, r.hint);
    ASSERT_FALSE(f.has_value());
    EXPECT_EQ(f.error(), r.error);
}

// Tiny lengths are refused though they are not zero: 1e-154 squares to 1e-308, below the smallest
// normal double of about 2.2e-308. The row tiny_hint_along_z is both too short and parallel, and
// must report the length. In hint_scaled_z the hint is -2 times z, so opposite directions count as
// parallel too. In huge_parallel the squares overflow to infinity, yet the answer must still be
// parallel and not another error.
INSTANTIATE_TEST_SUITE_P(
    Rows, FrameMakeFails,
    ::testing::Values(FailRow{"nan_origin", {kNaN, 0, 0}, {0, 0, 1}, {1, 0, 0}, FE::NonFinite},
                      FailRow{"inf_z", {0, 0, 0}, {0, kInf, 0}, {1, 0, 0}, FE::NonFinite},
                      FailRow{"nan_hint", {0, 0, 0}, {0, 0, 1}, {0, 0, kNaN}, FE::NonFinite},
        // Finiteness of all nine coordinates comes before any length.
                      FailRow{"nan_origin_zero_z", {0, kNaN, 0}, {0, 0, 0}, {1, 0, 0}, FE::NonFinite},
                      FailRow{"inf_hint_zero_z", {0, 0, 0}, {0, 0, 0}, {-kInf, 0, 0}, FE::NonFinite},
                      FailRow{"nan_hint_along_z", {0, 0, 0}, {0, 0, 1}, {kNaN, 0, 1}, FE::NonFinite},
        // Lengths come before parallelism.
                      FailRow{"zero_z", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, FE::NullDirection},
                      FailRow{"zero_hint", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, FE::NullDirection},
                      FailRow{"zero_both", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, FE::NullDirection},
                      FailRow{"tiny_z", {0, 0, 0}, {1e-160, 1e-160, 1e-160}, {1, 0, 0}, FE::NullDirection},
                      FailRow{"tiny_hint", {0, 0, 0}, {0, 0, 1}, {1e-160, 1e-160, 1e-160}, FE::NullDirection},
                      FailRow{"tiny_hint_along_z", {0, 0, 0}, {0, 0, 1}, {0, 0, 1e-154}, FE::NullDirection},
                      FailRow{"hint_equals_z", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, FE::ParallelDirections},
                      FailRow{"hint_minus_z", {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, FE::ParallelDirections},
                      FailRow{"hint_scaled_z", {1, 2, 3}, {1, 2, 3}, {-2, -4, -6}, FE::ParallelDirections},
                      FailRow{"huge_parallel", {0, 0, 0}, {1e200, 0, 0}, {1e300, 0, 0}, FE::ParallelDirections}),
    [](const auto& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------
// Frame3D::make results.

TEST(FrameMake, HintIsReorthogonalised) {
    // z normalises to (0, 0, 1). Taking the part along z out of the hint (1, 0, 1) leaves (1, 0,
    // 0) as x, and y is z cross x, (0, 1, 0).
    const auto f = Frame3D::make({1, 2, 3}, {0, 0, 2}, {1, 0, 1});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->origin, (Point3D{1, 2, 3}));
    EXPECT_EQ(f->x_direction, (Vector3D{1, 0, 0}));
    EXPECT_EQ(f->y_direction, (Vector3D{0, 1, 0}));
    EXPECT_EQ(f->z_direction, (Vector3D{0, 0, 1}));
}

TEST(FrameMake, HintTinyAngleOffZIsAccepted) {
    // For 1e-150 the cosine rounds to 1 and the hint is (1e-150, 0, 1): the sideways part is
    // minute but not lost, and its sign alone decides whether x is +1 or -1. Only a hint with no
    // sideways part at all counts as parallel here.
    for (double angle : {1e-10, -1e-10, 1e-100, 1e-150}) {
        const Vector3D z{0, 0, 1};
        const Vector3D hint{std::sin(angle), 0, std::cos(angle)};
        const auto f = Frame3D::make({0, 0, 0}, z, hint);
        ASSERT_TRUE(f.has_value()) << angle << ": " << f.error();
        EXPECT_TRUE(is_right_handed_unit(*f));
        EXPECT_EQ(f->z_direction, z);
        EXPECT_EQ(f->x_direction, (Vector3D{std::copysign(1.0, angle), 0, 0}));
    }
    // Tilted z: x still comes out perpendicular.
    const Vector3D z = *normalized(Vector3D{1, 2, 3});
    // (-2, 1, 0) is perpendicular to (1, 2, 3), as -2 + 2 + 0 = 0, so the hint leans off z by
    // about 2.2e-10 radians.
    const Vector3D off = *normalized(z + Vector3D{-2, 1, 0} * 1e-10);
    const auto f = Frame3D::make({0, 0, 0}, z, off);
    ASSERT_TRUE(f.has_value());
    EXPECT_TRUE(is_right_handed_unit(*f));
}

TEST(FrameMake, HugeDirectionsGiveUnitFrames) {
    // Squaring 1e200 or 1e300 overflows, so a length taken directly from the sum of squares would
    // be infinite and the directions would collapse to zero.
    const auto f = Frame3D::make({0, 0, 0}, {0, 0, 1e200}, {1e300, 1e300, 0});
    ASSERT_TRUE(f.has_value()) << f.error();
    EXPECT_TRUE(is_right_handed_unit(*f));
    EXPECT_EQ(f->z_direction, (Vector3D{0, 0, 1}));
    EXPECT_TRUE(near(f->x_direction, {0.7071067811865476, 0.7071067811865476, 0}, 4e-16));
}

TEST(FrameMake, RandomInputsGiveRightHandedUnitFrames) {
    Random rnd(202);
    for (int i = 0; i < 5000; ++i) {
        const Point3D o = rnd.point(100.0);
        // z and the hint are scaled independently by 1e-100 to 1e100, so one may be vastly longer
        // than the other. Only their directions may matter to the frame.
        const Vector3D z = rnd.direction() * std::pow(10.0, rnd.uniform(-100, 100));
        const Vector3D h = rnd.direction() * std::pow(10.0, rnd.uniform(-100, 100));
        const auto f = Frame3D::make(o, z, h);
        ASSERT_TRUE(f.has_value()) << z << " " << h;
        EXPECT_EQ(f->origin, o);
        ASSERT_TRUE(is_right_handed_unit(*f));
        // z is the input only normalised.
        EXPECT_EQ(f->z_direction, *normalized(z));
        // x lies in the plane of z and the hint, on the hint's side.
        const Vector3D hn = *normalized(h);
        // The triple product is zero when x, z and the hint lie in one plane. Using the normalised
        // hint keeps the bound of 1e-15 independent of the hint's length.
        EXPECT_NEAR(dot(f->x_direction, cross(f->z_direction, hn)), 0.0, 1e-15);
        // The plane check would also pass for -x, so the side is checked on its own.
        EXPECT_GT(dot(f->x_direction, hn), 0.0);
    }
}

// ---------------------------------------------------------------------------
// Frame3D::from_z.

struct FromZRow {
    const char* label;
    Vector3D z;
    Vector3D hint;  // the world axis expected to be taken
};

class FrameFromZHint : public ::testing::TestWithParam<FromZRow> {};

// The expected frame gets z already normalised. make normalises again, which can move the last
// bit, so passing the raw z here could break the exact comparison.
TEST_P(FrameFromZHint, SameAsMakeWithThatHint) {
    const FromZRow& r = GetParam();
    const Point3D o{1, -2, 3};
    const auto f = Frame3D::from_z(o, r.z);
    ASSERT_TRUE(f.has_value()) << f.error();
    const auto expected = Frame3D::make(o, *normalized(r.z), r.hint);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*f, *expected);
    EXPECT_TRUE(is_right_handed_unit(*f));
}

// The axis taken is the one where z has the smallest absolute component, and a tie goes to the
// earlier of x, y, z. For (2, 1, 1) y and z tie below x and y is taken; for (-1, 1, -1) all three
// magnitudes tie and x is taken.
INSTANTIATE_TEST_SUITE_P(Rows, FrameFromZHint,
                         ::testing::Values(FromZRow{"all_equal_takes_x", {1, 1, 1}, {1, 0, 0}},
                                           FromZRow{"x_smallest", {0, 1, 1}, {1, 0, 0}},
                                           FromZRow{"x_z_tie_y_smaller", {1, 0, 1}, {0, 1, 0}},
                                           FromZRow{"z_smallest", {1, 1, 0}, {0, 0, 1}},
                                           FromZRow{"y_z_tie_below_x", {2, 1, 1}, {0, 1, 0}},
                                           FromZRow{"x_z_tie_below_y", {1, 2, 1}, {1, 0, 0}},
                                           FromZRow{"x_y_tie_above_z", {1, 1, 0.5}, {0, 0, 1}},
                                           FromZRow{"signs_ignored", {-1, 1, -1}, {1, 0, 0}},
                                           FromZRow{"negative_y_smallest", {3, -1, 2}, {0, 1, 0}},
                                           FromZRow{"negative_z_smallest", {3, 2, -1}, {0, 0, 1}},
                                           FromZRow{"huge_z", {0, 1e300, 1e300}, {1, 0, 0}}),
                         [](const auto& row) { return std::string(row.param.label); });

// Directions written out by hand, so these rows do not depend on make being right, as the
// comparison in FrameFromZHint does.
struct WorldZRow {
    const char* label;
    Vector3D z;
    Vector3D x, y;
};

class FrameFromZWorld : public ::testing::TestWithParam<WorldZRow> {};

// For plus_y the hint is world x, which is already perpendicular, and y is (0, 1, 0) cross (1, 0,
// 0) = (0, 0, -1). For plus_x the components y and z tie at 0, so world y becomes the x direction.
TEST_P(FrameFromZWorld, ExactDirections) {
    const WorldZRow& r = GetParam();
    const auto f = Frame3D::from_z({0, 0, 0}, r.z);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->x_direction, r.x);
    EXPECT_EQ(f->y_direction, r.y);
    EXPECT_EQ(f->z_direction, *normalized(r.z));
}

INSTANTIATE_TEST_SUITE_P(Rows, FrameFromZWorld,
                         ::testing::Values(WorldZRow{"plus_z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                           WorldZRow{"minus_z", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
                                           WorldZRow{"plus_x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           WorldZRow{"plus_y", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                                           WorldZRow{"scaled_z", {0, 0, 7}, {1, 0, 0}, {0, 1, 0}}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(FrameFromZ, Failures) {
    struct Row {
        Point3D origin;
        Vector3D z;
        FE error;
    };
    // The row with an infinite origin and a zero z must report NonFinite, so from_z keeps the same
    // order of checks as make.
    const Row rows[] = {
        {{kNaN, 0, 0}, {0, 0, 1}, FE::NonFinite},       {{kInf, 0, 0}, {0, 0, 0}, FE::NonFinite},
        {{0, 0, 0}, {0, -kInf, 0}, FE::NonFinite},      {{0, 0, 0}, {0, 0, 0}, FE::NullDirection},
        {{0, 0, 0}, {1e-154, 0, 0}, FE::NullDirection}, {{0, 0, 0}, {1e-160, 1e-160, 1e-160}, FE::NullDirection},
    };
    for (const Row& r : rows) {
        const auto f = Frame3D::from_z(r.origin, r.z);
        ASSERT_FALSE(f.has_value()) << r.origin << " " << r.z;
        EXPECT_EQ(f.error(), r.error) << r.origin << " " << r.z;
    }
}

// ParallelDirections cannot arise for a valid z: the smallest component of a unit vector is at
// most 1/√3, about 0.577, so the chosen axis is always well off z. The lengths, 1e-150 to 1e150,
// keep their squares within the range of normal doubles.
TEST(FrameFromZ, RandomDirectionsNeverFail) {
    Random rnd(303);
    for (int i = 0; i < 5000; ++i) {
        const Vector3D z = rnd.direction() * std::pow(10.0, rnd.uniform(-150, 150));
        const auto f = Frame3D::from_z({0, 0, 0}, z);
        ASSERT_TRUE(f.has_value()) << z;
        ASSERT_TRUE(is_right_handed_unit(*f));
        // Normalised twice on purpose, matching the frame that make gives for an already
        // normalised z; a single pass may differ in the last bit.
        EXPECT_EQ(f->z_direction, *normalized(*normalized(z)));
    }
}

}  // namespace
}  // namespace tavrilon
