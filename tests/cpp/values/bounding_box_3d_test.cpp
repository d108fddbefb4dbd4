#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "values/bounding_box_3d.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// Same value, or NaN on both sides.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool same(Point3D a, Point3D b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

::testing::AssertionResult same_box(const BoundingBox3D& got, Point3D min, Point3D max) {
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
    Point3D min, max;
};

class BoxFromCorners : public ::testing::TestWithParam<CornerRow> {};

TEST_P(BoxFromCorners, Row) {
    const CornerRow& r = GetParam();
    EXPECT_TRUE(same_box(BoundingBox3D::from_corners(r.a, r.b), r.min, r.max));
    EXPECT_TRUE(same_box(BoundingBox3D::from_corners(r.b, r.a), r.min, r.max));
    const Point3D pts[] = {r.a, r.b};
    const auto box = BoundingBox3D::of_points(pts);
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(same_box(*box, r.min, r.max));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BoxFromCorners,
    ::testing::Values(CornerRow{"ordered", {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
                      CornerRow{"mixed", {1, -2, 3}, {-1, 2, -3}, {-1, -2, -3}, {1, 2, 3}},
                      CornerRow{"nan_y_in_one", {1, kNaN, 0}, {0, 2, 5}, {0, 2, 0}, {1, 2, 5}},
                      CornerRow{"nan_x_in_both", {kNaN, 0, 0}, {kNaN, 1, 1}, {kNaN, 0, 0}, {kNaN, 1, 1}},
                      CornerRow{"infinite", {-kInf, 0, 0}, {kInf, 0, 0}, {-kInf, 0, 0}, {kInf, 0, 0}}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(BoxOfPoints, EmptyHasNoBox) { EXPECT_FALSE(BoundingBox3D::of_points({}).has_value()); }

TEST(BoxOfPoints, SinglePointIsDegenerate) {
    const Point3D p{1, -2, 3};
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
    EXPECT_TRUE(same_box(*box, {2, -1, 0}, {2, 5, 4}));
}

TEST(BoxOfPoints, IndependentOfOrder) {
    Random rnd(7);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Point3D> pts;
        const int n = 1 + rnd.index(12);
        for (int i = 0; i < n; ++i) {
            Point3D p = rnd.point(5.0);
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
            std::shuffle(pts.begin(), pts.end(), rnd.engine());
            const auto box = BoundingBox3D::of_points(pts);
            ASSERT_TRUE(box.has_value());
            EXPECT_TRUE(same_box(*box, reference->min, reference->max));
        }
        // NaN on an axis only when every point had NaN there.
        const bool all_nan_y = std::all_of(pts.begin(), pts.end(), [](Point3D p) { return std::isnan(p.y); });
        EXPECT_EQ(std::isnan(reference->min.y), all_nan_y);
        EXPECT_EQ(std::isnan(reference->max.y), all_nan_y);
    }
}

// ---------------------------------------------------------------------------
// Predicates.

TEST(BoxEncloses, FacesCornersAndOutside) {
    const BoundingBox3D box = unit_box();
    const Point3D inside[] = {{0.5, 0.5, 0.5}, {0, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 1, 0}, {0, 0, 0}, {1, 1, 1}, {1, 0, 1}};
    for (const Point3D& p : inside) EXPECT_TRUE(box.encloses(p)) << p;
    const Point3D outside[] = {{-1e-300, 0.5, 0.5}, {0.5, std::nextafter(1.0, 2.0), 0.5}, {0.5, 0.5, 2}, {kNaN, 0.5, 0.5},
                               {0.5, 0.5, kInf}};
    for (const Point3D& p : outside) EXPECT_FALSE(box.encloses(p)) << p;
}

TEST(BoxEncloses, NaNAxisEnclosesNothing) {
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
    EXPECT_EQ(r.a.overlaps(r.b), r.overlap);
    EXPECT_EQ(r.b.overlaps(r.a), r.overlap);
}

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
    EXPECT_TRUE(same_box(nan_x.including({kNaN, 7, 0}), {kNaN, 0, 0}, {kNaN, 7, 1}));
}

TEST(BoxMeasures, CenterAndDiagonal) {
    const BoundingBox3D box = BoundingBox3D::from_corners({-1, -1, -1}, {3, 3, 3});
    EXPECT_EQ(box.center(), (Point3D{1, 1, 1}));
    EXPECT_EQ(box.diagonal(), (Vector3D{4, 4, 4}));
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
    EXPECT_EQ(wide.center().x, kInf);
    EXPECT_EQ(wide.diagonal().x, kInf);
}

// ---------------------------------------------------------------------------
// enlarged.

struct EnlargeRow {
    const char* label;
    double lo, hi, d;
    double new_lo, new_hi;
};

class BoxEnlarged : public ::testing::TestWithParam<EnlargeRow> {};

TEST_P(BoxEnlarged, EveryAxis) {
    const EnlargeRow& r = GetParam();
    const BoundingBox3D box{{r.lo, r.lo, r.lo}, {r.hi, r.hi, r.hi}};
    EXPECT_TRUE(same_box(box.enlarged(r.d), {r.new_lo, r.new_lo, r.new_lo}, {r.new_hi, r.new_hi, r.new_hi}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BoxEnlarged,
    ::testing::Values(EnlargeRow{"grow", 0, 1, 1, -1, 2}, EnlargeRow{"collapse_minus_one", 0, 1, -1, 0.5, 0.5},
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
    EXPECT_TRUE(same_box(box.enlarged(-1), {0.5, 1, 1}, {0.5, 3, 9}));
}

}  // namespace
}  // namespace tavrilon
