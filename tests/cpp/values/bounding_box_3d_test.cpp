/*
 * Pins down how BoundingBox3D is built, queried, merged, enlarged and measured, with much of the
 * weight on NaN, infinities, signed zeros and ties. Tables carry the hand-worked cases, and loops
 * over random boxes compare results with a rule written out in the test or with another method of
 * the box. Boxes that may hold NaN go through same_box, because plain equality fails on NaN. That
 * helper cannot see the sign of a zero, so tests that care about it ask std::signbit or compare
 * bits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "param_name.hpp"
#include "test_support.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Same value, or NaN on both sides.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
// Works coordinate by coordinate, so a point with NaN on x still has to match on y and z. Zeros of
// either sign count as equal here.
bool same(Point3D a, Point3D b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

::testing::AssertionResult same_box(const BoundingBox3D& got, Point3D min, Point3D max) {
    // Both bounds have to match. Returning an AssertionResult instead of a bool lets a failing
    // EXPECT_TRUE print the two boxes.
    if (same(got.min, min) && same(got.max, max)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box " << got.min << " .. " << got.max << ", expected " << min << " .. "
                                         << max;
}

BoundingBox3D unit_box() { return BoundingBox3D::from_corners({0, 0, 0}, {1, 1, 1}); }

// ---------------------------------------------------------------------------
// Construction from corners and points: NaN-ignoring min and max.

struct CornerRow {
    const char* label;
    Point3D a, b;
    // Expected bounds, sorted on each axis by itself: in the mixed row neither input point is a
    // corner of min or max, as {1, -2, 3} and {-1, 2, -3} give {-1, -2, -3} and {1, 2, 3}.
    Point3D min, max;
};

class BoxFromCorners : public ::testing::TestWithParam<CornerRow> {};

TEST_P(BoxFromCorners, Row) {
    const CornerRow& r = GetParam();
    EXPECT_TRUE(same_box(BoundingBox3D::from_corners(r.a, r.b), r.min, r.max));
    // Swapping the arguments has to give the same box, so a NaN must lose to a number whichever
    // side it comes from.
    EXPECT_TRUE(same_box(BoundingBox3D::from_corners(r.b, r.a), r.min, r.max));
    const Point3D pts[] = {r.a, r.b};
    const auto box = BoundingBox3D::of_points(pts);
    // An ASSERT, not an EXPECT, because dereferencing an empty optional on the next line would be
    // undefined behaviour.
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(same_box(*box, r.min, r.max));
}

// In nan_y_in_one the y values are NaN and 2, so both y bounds become 2, while x spans 0 to 1 and
// z spans 0 to 5. Only when both inputs are NaN on an axis, as in nan_x_in_both, do the bounds
// stay NaN.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoxFromCorners,
    ::testing::Values(CornerRow{"ordered", {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
                      CornerRow{"mixed", {1, -2, 3}, {-1, 2, -3}, {-1, -2, -3}, {1, 2, 3}},
                      CornerRow{"nan_y_in_one", {1, kNaN, 0}, {0, 2, 5}, {0, 2, 0}, {1, 2, 5}},
                      CornerRow{"nan_x_in_both", {kNaN, 0, 0}, {kNaN, 1, 1}, {kNaN, 0, 0}, {kNaN, 1, 1}},
                      CornerRow{"infinite", {-kInf, 0, 0}, {kInf, 0, 0}, {-kInf, 0, 0}, {kInf, 0, 0}}),
    [](const auto& row) { return std::string(row.param.label); });

// With no points there is nothing to bound, so the caller gets an empty optional and must test it
// before use.
TEST(BoxOfPoints, EmptyHasNoBox) { EXPECT_FALSE(BoundingBox3D::of_points({}).has_value()); }

TEST(BoxOfPoints, SinglePointIsDegenerate) {
    const Point3D p{1, -2, 3};
    // A span of length one over a local variable, which must outlive the call. With one point min
    // equals max, and since the bounds are closed the box still encloses that point.
    const auto box = BoundingBox3D::of_points(std::span<const Point3D>(&p, 1));
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->min, p);
    EXPECT_EQ(box->max, p);
    EXPECT_TRUE(box->encloses(p));
}

TEST(BoxOfPoints, NaNNeverReplacesANumberAndIsReplacedByOne) {
    // NaN on x first, a number later: the number wins on x.
    const std::vector<Point3D> pts{{kNaN, 0, 0}, {kNaN, 1, kNaN}, {2, -1, 4}, {kNaN, 5, kNaN}};
    const auto box = BoundingBox3D::of_points(pts);
    ASSERT_TRUE(box.has_value());
    // On x the only number is 2, so both bounds are 2. On y the values 0, 1, -1 and 5 give -1 to
    // 5, and on z the numbers 0 and 4 give 0 to 4.
    EXPECT_TRUE(same_box(*box, {2, -1, 0}, {2, 5, 4}));
}

TEST(BoxOfPoints, EachAxisTakesItsOwnExtremes) {
    // A NaN in one coordinate hides neither the others nor later values.
    const std::vector<Point3D> pts{{kNaN, 0, 5}, {2, -1, kNaN}, {-3, 4, 1}, {0.5, kNaN, -2}};
    const auto box = BoundingBox3D::of_points(pts);
    ASSERT_TRUE(box.has_value());
    // The lower x comes from the third point, the lower y from the second and the lower z from the
    // fourth, so no single point supplies the min corner.
    EXPECT_TRUE(same_box(*box, {-3, -1, -2}, {2, 4, 5}));
}

TEST(BoxOfPoints, IndependentOfOrder) {
    Random rnd(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Point3D> pts;
        // The added 1 keeps the list from being empty, so of_points has a box to return in each
        // trial.
        const int n = 1 + rnd.index(12);
        for (int i = 0; i < n; ++i) {
            Point3D p = rnd.point(5.0);
            // NaN goes into y and z independently, so a point may lose one, both or neither. Short
            // lists can then end up with NaN in every y, the case checked at the end of the trial.
            if (rnd.index(4) == 0) p.y = kNaN;
            if (rnd.index(6) == 0) p.z = kNaN;
            pts.push_back(p);
        }
        const auto reference = BoundingBox3D::of_points(pts);
        ASSERT_TRUE(reference.has_value());
        for (const Point3D& p : pts) {
            // Every point's numeric coordinates lie within the box.
            EXPECT_TRUE(std::isnan(p.x) || (reference->min.x <= p.x && p.x <= reference->max.x));
            EXPECT_TRUE(std::isnan(p.y) || (reference->min.y <= p.y && p.y <= reference->max.y));
            EXPECT_TRUE(std::isnan(p.z) || (reference->min.z <= p.z && p.z <= reference->max.z));
        }
        for (int shuffle = 0; shuffle < 5; ++shuffle) {
            // Each round shuffles the already shuffled list further. The reference box was taken
            // before the first shuffle and stays fixed.
            std::shuffle(pts.begin(), pts.end(), rnd.engine());
            const auto box = BoundingBox3D::of_points(pts);
            ASSERT_TRUE(box.has_value());
            EXPECT_TRUE(same_box(*box, reference->min, reference->max));
        }
        // NaN on an axis only when every point had NaN there.
        const bool all_nan_y = std::all_of(pts.begin(), pts.end(), [](Point3D p) { return std::isnan(p.y); });
        // A single point with NaN as its y must give NaN bounds there, while one numeric y among
        // twelve points is enough to make both bounds numbers.
        EXPECT_EQ(std::isnan(reference->min.y), all_nan_y);
        EXPECT_EQ(std::isnan(reference->max.y), all_nan_y);
    }
}

// ---------------------------------------------------------------------------
// Predicates.

TEST(BoxEncloses, FacesCornersAndOutside) {
    const BoundingBox3D box = unit_box();
    // Apart from the middle point, these sit on faces, edges or corners, with 0 or 1 in some
    // coordinate, so an exclusive comparison at either end would fail.
    const Point3D inside[] = {{0.5, 0.5, 0.5}, {0, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 1, 0},
                              {0, 0, 0},       {1, 1, 1},     {1, 0, 1}};
    for (const Point3D& p : inside) EXPECT_TRUE(box.encloses(p)) << p;
    // The smallest steps here are -1e-300 below 0 and the next double above 1, which leaves no
    // room for a tolerance. A NaN coordinate counts as outside.
    const Point3D outside[] = {
        {-1e-300, 0.5, 0.5}, {0.5, std::nextafter(1.0, 2.0), 0.5}, {0.5, 0.5, 2}, {kNaN, 0.5, 0.5}, {0.5, 0.5, kInf}};
    for (const Point3D& p : outside) EXPECT_FALSE(box.encloses(p)) << p;
}

TEST(BoxEncloses, NaNAxisEnclosesNothing) {
    // Comparisons with NaN are false, so no x value can pass, not even NaN itself or an infinity,
    // although y and z of the probes are within bounds.
    const BoundingBox3D box = BoundingBox3D::from_corners({kNaN, 0, 0}, {kNaN, 1, 1});
    const Point3D probes[] = {{0, 0.5, 0.5}, {kNaN, 0.5, 0.5}, {kInf, 0.5, 0.5}, {-kInf, 0, 0}};
    for (const Point3D& p : probes) EXPECT_FALSE(box.encloses(p)) << p;
}

struct OverlapRow {
    const char* label;
    BoundingBox3D a, b;
    bool overlap;
};

class BoxOverlaps : public ::testing::TestWithParam<OverlapRow> {};

TEST_P(BoxOverlaps, SymmetricRow) {
    const OverlapRow& r = GetParam();
    // Asked from both sides, since a test that looks at only one box's ends could pass one way and
    // fail the other.
    EXPECT_EQ(r.a.overlaps(r.b), r.overlap);
    EXPECT_EQ(r.b.overlaps(r.a), r.overlap);
}

// Boxes are closed, so a shared face or a single shared corner at {1, 1, 1} is an overlap, but
// starting at 1.0000001 is not. One separated axis is enough to say no, and so is a NaN in just
// one end, as in nan_in_one_end.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoxOverlaps,
    ::testing::Values(OverlapRow{"touching_on_x", {{0, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {2, 1, 1}}, true},
                      OverlapRow{"gap_on_x", {{0, 0, 0}, {1, 1, 1}}, {{1.0000001, 0, 0}, {2, 1, 1}}, false},
                      OverlapRow{"touching_at_corner", {{0, 0, 0}, {1, 1, 1}}, {{1, 1, 1}, {2, 2, 2}}, true},
                      OverlapRow{"nested", {{0, 0, 0}, {10, 10, 10}}, {{2, 2, 2}, {3, 3, 3}}, true},
                      OverlapRow{"apart_on_z_only", {{0, 0, 0}, {1, 1, 1}}, {{0, 0, 2}, {1, 1, 3}}, false},
                      OverlapRow{"nan_axis", {{kNaN, 0, 0}, {kNaN, 1, 1}}, {{0, 0, 0}, {1, 1, 1}}, false},
                      OverlapRow{"nan_in_one_end", {{0, 0, 0}, {1, kNaN, 1}}, {{0, 0, 0}, {1, 1, 1}}, false}),
    [](const auto& row) { return std::string(row.param.label); });

// ---------------------------------------------------------------------------
// Union, centre, diagonal.

TEST(BoxUnion, DisjointBoxesSpanBoth) {
    const BoundingBox3D a = BoundingBox3D::from_corners({0, 0, 0}, {1, 1, 1});
    const BoundingBox3D b = BoundingBox3D::from_corners({5, -3, 2}, {6, -2, 4});
    // The result also covers the empty space between the boxes: x joins 0..1 and 5..6 into 0..6, y
    // joins 0..1 and -3..-2 into -3..1, and z joins 0..1 and 2..4 into 0..4.
    EXPECT_TRUE(same_box(a.union_with(b), {0, -3, 0}, {6, 1, 4}));
    EXPECT_TRUE(same_box(b.union_with(a), {0, -3, 0}, {6, 1, 4}));
}

TEST(BoxUnion, InnerBoxLeavesOuterUnchanged) {
    const BoundingBox3D outer = BoundingBox3D::from_corners({-1, -2, -3}, {4, 5, 6});
    const BoundingBox3D inner = BoundingBox3D::from_corners({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(outer.union_with(inner), outer);
    EXPECT_EQ(inner.union_with(outer), outer);
}

TEST(BoxUnion, NaNAxisTakesTheOtherBoxNumbers) {
    const BoundingBox3D nan_x = BoundingBox3D::from_corners({kNaN, 0, 0}, {kNaN, 1, 1});
    const BoundingBox3D b = BoundingBox3D::from_corners({2, 0, 0}, {3, 1, 1});
    EXPECT_TRUE(same_box(nan_x.union_with(b), {2, 0, 0}, {3, 1, 1}));
    EXPECT_TRUE(same_box(b.union_with(nan_x), {2, 0, 0}, {3, 1, 1}));
    // Adding a single point follows the same rule. With NaN on both sides x stays NaN, y grows
    // from 1 to 7, and z already contains 0.
    EXPECT_TRUE(same_box(nan_x.including({kNaN, 7, 0}), {kNaN, 0, 0}, {kNaN, 7, 1}));
}

TEST(BoxMeasures, CenterAndDiagonal) {
    const BoundingBox3D box = BoundingBox3D::from_corners({-1, -1, -1}, {3, 3, 3});
    // On each axis -1 + (3 - -1) * 0.5 = 1. The extra parentheses keep the commas inside the
    // braces from being split into separate macro arguments.
    EXPECT_EQ(box.center(), (Point3D{1, 1, 1}));
    EXPECT_EQ(box.diagonal(), (Vector3D{4, 4, 4}));
}

// The eight corners: 0 is min and 7 is max, corners whose indices differ in
// one bit differ on that axis alone (bit 0 x, bit 1 y, bit 2 z), each lies in
// the box, and together they span it exactly, for boxes anywhere, of any
// size, flat on an axis or reaching infinity.
TEST(BoxMeasures, CornersSpanTheBoxAxisByBit) {
    // The fourth box runs from -inf to inf on z, where adding the extent to min would give -inf +
    // inf, which is NaN. Corners therefore have to be taken from the bounds themselves, not
    // computed.
    const std::array<BoundingBox3D, 5> boxes{
        BoundingBox3D::from_corners({-1, -2, -3}, {4, 5, 6}),
        BoundingBox3D::from_corners({1e6, -1e6, 0x1p-40}, {1e6 + 0.5, -1e6 + 0x1p-20, 0x1p-39}),
        BoundingBox3D::from_corners({0, 0, 0}, {0, 2, 0}),
        BoundingBox3D::from_corners({-kMax, 3, -kInf}, {kMax, 7, kInf}),
        BoundingBox3D::from_corners({-0x1p600, 0x1p-1000, -5}, {0x1p600, 0x1p-999, -5})};
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        const BoundingBox3D& box = boxes[i];
        std::array<Point3D, 8> corners;
        for (int k = 0; k < 8; ++k) corners[static_cast<std::size_t>(k)] = box.corner(k);
        EXPECT_EQ(corners[0], box.min);
        EXPECT_EQ(corners[7], box.max);
        for (int k = 0; k < 8; ++k) {
            const Point3D c = corners[static_cast<std::size_t>(k)];
            EXPECT_TRUE(box.encloses(c)) << k;
            for (int axis = 0; axis < 3; ++axis) {
                // Flipping one bit gives the neighbour along that axis. For k = 5, binary 101,
                // axis 1 gives 7 and axis 2 gives 1.
                const Point3D o = corners[static_cast<std::size_t>(k ^ (1 << axis))];
                // The other two axes keep their coordinates.
                EXPECT_TRUE(axis == 0 || o.x == c.x) << k << " " << axis;
                EXPECT_TRUE(axis == 1 || o.y == c.y) << k << " " << axis;
                EXPECT_TRUE(axis == 2 || o.z == c.z) << k << " " << axis;
                // The bit set takes the upper bound on its axis.
                const bool upper = (k >> axis & 1) != 0;
                const double own = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
                const double other = axis == 0 ? o.x : axis == 1 ? o.y : o.z;
                // The comparison allows equality because on a flat axis, such as x of the third
                // box, the upper and lower corners coincide.
                EXPECT_TRUE(upper ? own >= other : own <= other) << k << " " << axis;
            }
        }
        // Going back through of_points shows that the eight corners reach both bounds on all three
        // axes and nothing beyond them.
        EXPECT_EQ(BoundingBox3D::of_points(corners), box);
    }
}

TEST(BoxMeasures, CenterIsMinPlusHalfExtent) {
    // These ends give different last bits for min + (max - min) * 0.5 and
    // (min + max) * 0.5; the centre is the former.
    const double lo = -4.2791636929363763;
    const double hi = 4.9798156300998464;
    const BoundingBox3D box = BoundingBox3D::from_corners({lo, 0, 0}, {hi, 0, 0});
    EXPECT_EQ(box.center().x, 0.35032596858173459);
    // The same form overflows where the midpoint would not.
    const BoundingBox3D wide = BoundingBox3D::from_corners({-kMax, 0, 0}, {kMax, 0, 0});
    // Here max - min overflows to infinity, half of that is still infinity, and adding -kMax does
    // not bring it back, although the true midpoint is 0.
    EXPECT_EQ(wide.center().x, kInf);
    EXPECT_EQ(wide.diagonal().x, kInf);
}

// ---------------------------------------------------------------------------
// enlarged.

struct EnlargeRow {
    const char* label;
    // Ends of one axis and the amount to move them outward; a negative d shrinks. The test puts
    // the same numbers on all three axes.
    double lo, hi, d;
    double new_lo, new_hi;
};

class BoxEnlarged : public ::testing::TestWithParam<EnlargeRow> {};

TEST_P(BoxEnlarged, EveryAxis) {
    const EnlargeRow& r = GetParam();
    // Filled in directly, so the ends reach enlarged exactly as the row states them.
    const BoundingBox3D box{{r.lo, r.lo, r.lo}, {r.hi, r.hi, r.hi}};
    EXPECT_TRUE(same_box(box.enlarged(r.d), {r.new_lo, r.new_lo, r.new_lo}, {r.new_hi, r.new_hi, r.new_hi}));
}

// New ends are lo - d and hi + d. With d = -1 the axis 0..1 becomes 1..0, which has crossed, so
// both ends go to the midpoint 0.5. An infinite shrink of -2..4 crosses too and gives 1. With a
// NaN d both ends are NaN, and no midpoint replaces them.
INSTANTIATE_TEST_SUITE_P(Rows, BoxEnlarged,
                         ::testing::Values(EnlargeRow{"grow", 0, 1, 1, -1, 2},
                                           EnlargeRow{"collapse_minus_one", 0, 1, -1, 0.5, 0.5},
                      // Reaches lo == hi == 0.5 without the collapse.
                                           EnlargeRow{"meet_minus_half", 0, 1, -0.5, 0.5, 0.5},
                                           EnlargeRow{"shrink_a_little", 0, 1, -0.25, 0.25, 0.75},
                                           // The midpoint comes from the ends before enlarging: from lo
                                           // and hi it would be 0, since -1e17 + 1 rounds to -1e17.
                                           EnlargeRow{"collapse_uses_original_ends", 0, 1, -1e17, 0.5, 0.5},
                                           EnlargeRow{"nan_d", 0, 1, kNaN, kNaN, kNaN},
                                           EnlargeRow{"nan_axis_stays_nan", kNaN, kNaN, 1, kNaN, kNaN},
                                           EnlargeRow{"infinite_shrink_of_finite_axis", -2, 4, -kInf, 1, 1}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(BoxEnlargedAxes, CollapseIsPerAxis) {
    const BoundingBox3D box = BoundingBox3D::from_corners({0, 0, 0}, {1, 4, 10});
    // Only x is too short for the shrink: 0..1 would turn into 1..0 and collapses to 0.5, while y
    // becomes 1..3 and z becomes 1..9.
    EXPECT_TRUE(same_box(box.enlarged(-1), {0.5, 1, 1}, {0.5, 3, 9}));
}

// ---------------------------------------------------------------------------
// Lane operations of the hot paths.

// The box's bounds on one axis, and a coordinate on it.
std::array<double, 2> axis_of(const BoundingBox3D& b, int a) {
    // Returns the lower bound first, which the structured bindings in the callers rely on.
    if (a == 0) return {b.min.x, b.max.x};
    if (a == 1) return {b.min.y, b.max.y};
    return {b.min.z, b.max.z};
}
// Numbers the axes as axis_of does; the two must agree, because the caller's loop pairs a
// coordinate with bounds by the same index.
double coord(Point3D p, int a) { return a == 0 ? p.x : (a == 1 ? p.y : p.z); }

// Points with NaN, signed zeros, infinities and ties mixed in.
Point3D awkward_point(Random& rnd) {
    const double special[] = {0.0, -0.0, 1.0, -1.0, kNaN, kInf, -kInf, 2.5};
    // Each coordinate is drawn on its own, so one point can mix a NaN, an infinity and an ordinary
    // number. The table has eight entries, matching the argument of rnd.index.
    const auto c = [&] { return rnd.index(3) == 0 ? special[rnd.index(8)] : rnd.uniform(-5.0, 5.0); };
    const double x = c();
    const double y = c();
    return {x, y, c()};
}

TEST(BoxLanes, EmptyTakesTheFirstPointAndAddsLikeOfPointsWithoutNaN) {
    // A coordinate is added only if it is strictly beyond a bound. For {1, -2, 3} to become both
    // min and max, the empty box must therefore start inside out, with its lower bound above its
    // upper one.
    BoundingBox3D box = BoundingBox3D::empty();
    EXPECT_FALSE(box.encloses({0, 0, 0}));
    box.add_else_keep(Point3D{1, -2, 3});
    EXPECT_EQ(box, BoundingBox3D::at({1, -2, 3}));
    Random rnd(11);
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<Point3D> pts;
        for (int k = 0, n = 1 + rnd.index(9); k < n; ++k) pts.push_back(rnd.point(3.0));
        BoundingBox3D added = BoundingBox3D::empty();
        for (const Point3D& p : pts) added.add_else_keep(p);
        // The list holds at least one point, so the optional can be dereferenced without a check.
        EXPECT_EQ(added, *BoundingBox3D::of_points(pts));
    }
}

TEST(BoxLanes, AddElseKeepTakesOnlyWhatLiesStrictlyOutside) {
    // Checked axis by axis against the rule written out: a coordinate enters
    // only when it is strictly beyond the bound (so never NaN, and a tie keeps
    // the bound's own zero sign); a NaN bound stays NaN.
    Random rnd(12);
    for (int trial = 0; trial < 2000; ++trial) {
        BoundingBox3D box = BoundingBox3D::at(awkward_point(rnd));
        // Merging a second awkward point lets the starting bounds differ from each other and still
        // include NaN, infinities and zeros of either sign.
        box.merge_else_keep(BoundingBox3D::at(awkward_point(rnd)));
        // add_else_keep changes the box in place, so the old bounds have to be copied first for
        // the rule to be applied to them.
        const BoundingBox3D before = box;
        const Point3D p = awkward_point(rnd);
        box.add_else_keep(p);
        for (int a = 0; a < 3; ++a) {
            const auto [lo, hi] = axis_of(before, a);
            const double x = coord(p, a);
            const auto [new_lo, new_hi] = axis_of(box, a);
            // The comparison is false for a NaN x, a NaN bound and a tie, and each of those keeps
            // lo. With x = -0.0 and lo = 0.0, for example, lo stays +0.
            const double want_lo = x < lo ? x : lo;
            const double want_hi = x > hi ? x : hi;
            // Needed beside the next check, because same would accept -0.0 where 0.0 was expected.
            EXPECT_EQ(std::signbit(new_lo), std::signbit(want_lo));
            EXPECT_TRUE(same(new_lo, want_lo) && same(new_hi, want_hi)) << before.min << " " << p;
            if (std::isnan(x)) {
                EXPECT_TRUE(same(new_lo, lo) && same(new_hi, hi));
            }
            // Skipped when either side is NaN, as the comparison would then fail without saying
            // anything about the box.
            if (!std::isnan(lo) && !std::isnan(x)) {
                EXPECT_LE(new_lo, x);
            }
        }
    }
    BoundingBox3D zero = BoundingBox3D::at({-0.0, 0.0, 0.0});
    zero.add_else_keep(Point3D{0.0, -0.0, 0.0});
    // Each coordinate ties with its bound, so the signs from the first point remain: negative for
    // x, positive for y, even though the added point had them the other way round.
    EXPECT_TRUE(std::signbit(zero.min.x));
    EXPECT_FALSE(std::signbit(zero.min.y));
    EXPECT_FALSE(std::signbit(zero.max.y));
}

TEST(BoxLanes, MergedIgnoringNaNIsTheUnionOfEachBound) {
    // Built directly from two corners so that a NaN can sit in one bound of an axis while the
    // other holds a number.
    const BoundingBox3D a{{kNaN, 0.0, kNaN}, {1.0, kNaN, 2.0}};
    const BoundingBox3D b{{-1.0, -2.0, kNaN}, {kNaN, 3.0, kNaN}};
    // Each of the six bounds is settled separately. On x the min is -1 from b and the max is 1
    // from a; on z both mins are NaN and stay so, while the max is 2 from a.
    EXPECT_TRUE(same_box(a.merged_ignoring_nan(b), {-1.0, -2.0, kNaN}, {1.0, 3.0, 2.0}));
    EXPECT_TRUE(same_box(b.merged_ignoring_nan(a), {-1.0, -2.0, kNaN}, {1.0, 3.0, 2.0}));
    // On a tie the other box's bound, signed zeros included.
    const BoundingBox3D pz{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    const BoundingBox3D nz{{-0.0, -0.0, -0.0}, {-0.0, -0.0, -0.0}};
    EXPECT_TRUE(std::signbit(pz.merged_ignoring_nan(nz).min.x));
    EXPECT_FALSE(std::signbit(nz.merged_ignoring_nan(pz).max.z));
    // An empty box changes nothing; without NaN it is the value union.
    Random rnd(13);
    for (int trial = 0; trial < 200; ++trial) {
        const BoundingBox3D x = BoundingBox3D::from_corners(rnd.point(), rnd.point());
        const BoundingBox3D y = BoundingBox3D::from_corners(rnd.point(), rnd.point());
        // The empty box has to be neutral on either side, which lets a running merge start from
        // it.
        EXPECT_EQ(x.merged_ignoring_nan(BoundingBox3D::empty()), x);
        EXPECT_EQ(BoundingBox3D::empty().merged_ignoring_nan(x), x);
        EXPECT_EQ(x.merged_ignoring_nan(y), x.union_with(y));
    }
}

TEST(BoxLanes, OverlapIgnoringNaNIsTheCommonBoxOfEachBound) {
    const BoundingBox3D a{{kNaN, 0.0, kNaN}, {1.0, kNaN, 2.0}};
    const BoundingBox3D b{{-1.0, -2.0, kNaN}, {kNaN, 3.0, kNaN}};
    // The common box takes the larger min and the smaller max, again passing over NaN. On y the
    // mins 0 and -2 give 0, and the maxes NaN and 3 give 3.
    EXPECT_TRUE(same_box(a.overlap_ignoring_nan(b), {-1.0, 0.0, kNaN}, {1.0, 3.0, 2.0}));
    EXPECT_TRUE(same_box(b.overlap_ignoring_nan(a), {-1.0, 0.0, kNaN}, {1.0, 3.0, 2.0}));
    // Boxes apart on an axis give a box inside out there, the gap between.
    const BoundingBox3D low{{0, 0, 0}, {1, 1, 1}};
    const BoundingBox3D high{{3, 0.5, -4}, {5, 2, 0.25}};
    // On x the larger min is 3 and the smaller max is 1, so the bounds are reversed across the gap
    // from 1 to 3. On y and z they remain in order, as 0.5..1 and 0..0.25.
    EXPECT_TRUE(same_box(low.overlap_ignoring_nan(high), {3, 0.5, 0}, {1, 1, 0.25}));
    // On a tie the other box's bound, signed zeros included, either way round.
    const BoundingBox3D pz = BoundingBox3D::at({0.0, 0.0, 0.0});
    const BoundingBox3D nz = BoundingBox3D::at({-0.0, -0.0, -0.0});
    for (const auto& [x, y] : {std::pair{pz, nz}, std::pair{nz, pz}}) {
        const BoundingBox3D common = x.overlap_ignoring_nan(y);
        EXPECT_EQ(std::signbit(common.min.x), std::signbit(y.min.x));
        EXPECT_EQ(std::signbit(common.max.z), std::signbit(y.max.z));
    }
    // Without NaN a point lies in the common box exactly when it lies in
    // both, and the boxes overlap exactly when the common box is not inside
    // out; probes on the boxes' own bounds test the closed ends.
    Random rnd(29);
    for (int trial = 0; trial < 200; ++trial) {
        const BoundingBox3D x = BoundingBox3D::from_corners(rnd.point(), rnd.point());
        const BoundingBox3D y = BoundingBox3D::from_corners(rnd.point(), rnd.point());
        const BoundingBox3D both = x.overlap_ignoring_nan(y);
        // Equality counts as proper, since boxes that share only a face have a flat common box and
        // still overlap.
        const bool proper = both.min.x <= both.max.x && both.min.y <= both.max.y && both.min.z <= both.max.z;
        EXPECT_EQ(proper, x.overlaps(y));
        const Point3D probes[] = {rnd.point(), x.min, x.max, y.min, y.max, {x.min.x, y.max.y, x.max.z}};
        for (const Point3D& p : probes) EXPECT_EQ(both.encloses(p), x.encloses(p) && y.encloses(p)) << p;
    }
}

struct DistanceCase {
    std::string name;
    Point3D p;
    BoundingBox3D box;
    double expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of a
    // dump of the struct.
    friend void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }
};

class BoxDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(BoxDistance, PerAxisGapsIgnoringNaN) {
    const DistanceCase& c = GetParam();
    EXPECT_EQ(c.box.distance_ignoring_nan(c.p), c.expected);
}

const BoundingBox3D kUnitBox{{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};

// In off_corner the gaps are 3, 4 and 12, and the root of 9 + 16 + 144 is 13. A NaN coordinate
// adds no gap, so {NaN, 5, 0.5} is 4 away. With a NaN min on x, -2 is not beyond the remaining max
// of 1 and the distance is 0; with a NaN max, the min of 0 still gives 2.
INSTANTIATE_TEST_SUITE_P(
    Table, BoxDistance,
    ::testing::Values(
        DistanceCase{"inside", {0.5, 0.5, 0.5}, kUnitBox, 0.0}, DistanceCase{"on_face", {1.0, 0.5, 0.5}, kUnitBox, 0.0},
        DistanceCase{"beside_face", {-3.0, 0.5, 0.5}, kUnitBox, 3.0},
        DistanceCase{"off_corner", {4.0, -4.0, 13.0}, kUnitBox, 13.0},
        DistanceCase{"nan_point", {kNaN, kNaN, kNaN}, kUnitBox, 0.0},
        DistanceCase{"nan_coordinate_adds_nothing", {kNaN, 5.0, 0.5}, kUnitBox, 4.0},
        DistanceCase{"nan_box_min_falls_back_to_max", {-2.0, 0.5, 0.5}, {{kNaN, 0.0, 0.0}, {1.0, 1.0, 1.0}}, 0.0},
        DistanceCase{"nan_box_max_uses_min", {-2.0, 0.5, 0.5}, {{0.0, 0.0, 0.0}, {kNaN, 1.0, 1.0}}, 2.0},
        DistanceCase{"infinite_box", {1e300, -1e300, 0.0}, {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}}, 0.0}),
    testing_support::ParamName());

// The nearest point of a box to p, clamped axis by axis: the oracle of both
// distance measures below.
Point3D clamped(Point3D p, const BoundingBox3D& b) {
    // std::clamp requires a lower bound no greater than the upper one, so this is for boxes whose
    // bounds are in order and free of NaN.
    return {std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
}

TEST(BoxDistance, IsTheDistanceToTheClampedPointAndToNothingNearer) {
    Random rnd(14);
    for (int trial = 0; trial < 2000; ++trial) {
        // Cycles through three sizes by trial number. The tolerance below is multiplied by the
        // same scale, so a tiny box is held to about 1e-21 and not to an error that could hide its
        // whole extent.
        const double scale = trial % 3 == 0 ? 1e-6 : (trial % 3 == 1 ? 1.0 : 1e6);
        const BoundingBox3D box = BoundingBox3D::from_corners(rnd.point(scale), rnd.point(scale));
        const Point3D p = rnd.point(2.0 * scale);
        const double d = box.distance_ignoring_nan(p);
        EXPECT_NEAR(d, distance(p, clamped(p, box)), 1e-15 * scale);
        for (int k = 0; k < 8; ++k) {
            const Point3D q{rnd.uniform(box.min.x, box.max.x), rnd.uniform(box.min.y, box.max.y),
                            rnd.uniform(box.min.z, box.max.z)};
            // The sampled point lies within the box, so it cannot be nearer than the distance
            // returned. The factor leaves room for the rounding of the two computations.
            EXPECT_LE(d, distance(p, q) * (1.0 + 1e-15));
        }
    }
}

struct GapCase {
    std::string name;
    BoundingBox3D a, b;
    double expected;
    friend void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }
};

class BoxGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(BoxGap, SymmetricRow) {
    const GapCase& c = GetParam();
    // Exact equality works because the expected gaps are whole numbers with exact roots.
    EXPECT_EQ(c.a.gap(c.b), c.expected);
    EXPECT_EQ(c.b.gap(c.a), c.expected);
}

// In apart_on_x_and_z the gaps are 4 - 1 = 3 on x and 0 - -4 = 4 on z, with y overlapping, which
// gives 5. The two single-point boxes are 2, 3 and 6 apart, and the root of 4 + 9 + 36 is 7.
INSTANTIATE_TEST_SUITE_P(Table, BoxGap,
                         ::testing::Values(GapCase{"overlapping", kUnitBox, {{0.5, 0.5, 0.5}, {2, 2, 2}}, 0.0},
                                           GapCase{"touching_face", kUnitBox, {{1, 0, 0}, {2, 1, 1}}, 0.0},
                                           GapCase{"apart_on_x", kUnitBox, {{4, 0, 0}, {5, 1, 1}}, 3.0},
                                           GapCase{"apart_on_x_and_z", kUnitBox, {{4, 0.5, -5}, {5, 2, -4}}, 5.0},
                                           GapCase{"nested", {{-9, -9, -9}, {9, 9, 9}}, kUnitBox, 0.0},
                                           GapCase{"degenerate_boxes", BoundingBox3D::at({0, 0, 0}),
                                                   BoundingBox3D::at({2, 3, 6}), 7.0}),
                         testing_support::ParamName());

TEST(BoxGap, IsTheLeastDistanceBetweenPointsOfTheBoxes) {
    Random rnd(15);
    for (int trial = 0; trial < 2000; ++trial) {
        const double scale = trial % 3 == 0 ? 1e-6 : (trial % 3 == 1 ? 1.0 : 1e6);
        const BoundingBox3D a = BoundingBox3D::from_corners(rnd.point(scale), rnd.point(scale));
        const BoundingBox3D b = BoundingBox3D::from_corners(rnd.point(scale), rnd.point(scale));
        const double g = a.gap(b);
        EXPECT_EQ(g, b.gap(a));
        // From the corners of b's nearest point to a and back: the two
        // clamped points realise the gap (alternating clamps converge in one
        // round for boxes).
        const Point3D on_b = clamped(a.center(), b);
        const Point3D on_a = clamped(on_b, a);
        const Point3D back = clamped(on_a, b);
        // On an axis with a at 0..1 and b at 4..5, the centre 0.5 clamps to 4 on b, that to 1 on
        // a, and that back to 4, so the two points are 3 apart, just as the boxes are.
        EXPECT_NEAR(g, distance(on_a, back), 1e-15 * scale * 10.0);
        // Touching boxes have a gap of exactly 0 and also count as overlapping, so the two answers
        // have to switch at the same place.
        EXPECT_EQ(g == 0.0, a.overlaps(b));
        for (int k = 0; k < 8; ++k) {
            const Point3D p{rnd.uniform(a.min.x, a.max.x), rnd.uniform(a.min.y, a.max.y),
                            rnd.uniform(a.min.z, a.max.z)};
            const Point3D q{rnd.uniform(b.min.x, b.max.x), rnd.uniform(b.min.y, b.max.y),
                            rnd.uniform(b.min.z, b.max.z)};
            EXPECT_LE(g, distance(p, q) * (1.0 + 1e-15));
        }
    }
}

TEST(BoxLargestMagnitude, IgnoresNaNAndStartsFromZero) {
    EXPECT_EQ((BoundingBox3D{{-3, 1, 2}, {0, 2, 2.5}}.largest_magnitude()), 3.0);
    // The sign is dropped and NaN is passed over, so -7 in the max corner wins with 7.
    EXPECT_EQ((BoundingBox3D{{kNaN, 1, 2}, {0, kNaN, -7}}.largest_magnitude()), 7.0);
    EXPECT_EQ((BoundingBox3D{{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}}.largest_magnitude()), 0.0);
    // Equality could not tell -0.0 from 0.0, so the sign bit is tested to show that negative zeros
    // come out as a positive zero.
    EXPECT_FALSE(std::signbit((BoundingBox3D{{-0.0, -0.0, -0.0}, {-0.0, -0.0, -0.0}}.largest_magnitude())));
    EXPECT_EQ((BoundingBox3D{{-kInf, 0, 0}, {1, 0, 0}}.largest_magnitude()), kInf);
}

// The largest |coordinate| of a point and of a box against the plain maximum
// over the numeric coordinates: NaN only where no coordinate is a number, and
// then the magnitude of the box is 0.
TEST(LargestCoordinate, NumbersWinOverNaNAndAllNaNStaysNaN) {
    const BoundingBox3D boxes[] = {
        {{-3, 1, 2}, {0, 2, 2.5}},
        {{kNaN, 1, 2}, {0, kNaN, -7}},
        {{kNaN, kNaN, kNaN}, {kNaN, kNaN, -0.0}},
        {{-0.0, -0.0, -0.0}, {0, 0, 0}},
        {{-kInf, 0, kNaN}, {1, 0, 0}},
        {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}},
        {{1e300, -1e-300, 5}, {kNaN, 2e300, -3e300}},
    };
    const auto plain = [](std::initializer_list<double> cs) {
        // Starting from NaN marks that no number has been seen yet; starting from 0 would hide the
        // difference between all NaN and all zeros.
        double m = kNaN;
        for (const double c : cs) {
            // The isnan(m) test lets the first number in, because a comparison against the initial
            // NaN would be false and m would never change.
            if (!std::isnan(c) && (std::isnan(m) || std::abs(c) > m)) m = std::abs(c);
        }
        return m;
    };
    // Equal bits, or both NaN.
    const auto same_bits = [](double a, double b) {
        // Comparing bits makes -0.0 differ from 0.0, so a result that lost its absolute value on a
        // zero fails.
        return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        const BoundingBox3D& b = boxes[i];
        const double lo = plain({b.min.x, b.min.y, b.min.z});
        const double hi = plain({b.max.x, b.max.y, b.max.z});
        // Six coordinates together, so one corner can be all NaN and the box still have a number:
        // the third box gives NaN for min but 0 for max and for the whole.
        const double all = plain({b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z});
        EXPECT_TRUE(same_bits(largest_coordinate(b.min), lo)) << i;
        EXPECT_TRUE(same_bits(largest_coordinate(b.max), hi)) << i;
        EXPECT_TRUE(same_bits(b.largest_coordinate(), all)) << i;
        // The two box measures part only when all six coordinates are NaN, where
        // largest_coordinate stays NaN and largest_magnitude is 0.
        EXPECT_TRUE(same_bits(b.largest_magnitude(), std::isnan(all) ? 0.0 : all)) << i;
    }
}

}  // namespace
}  // namespace tavrilon
