// Boxes of B-spline ranges: spans are taken by their knot index (a span one ulp
// wide is not confused with its neighbour), whole spans add exactly their
// poles, and the range box allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "allocation_count.hpp"
#include "curves/curve_boxes.hpp"
#include "surfaces/surface_boxes.hpp"

namespace tavrilon {
namespace {

BSplineCurve3D narrow_span_curve() {
    const double k1 = std::nextafter(1.0, 2.0);  // odd last bit
    const double k2 = std::nextafter(k1, 2.0);
    std::vector<Point3D> poles{{0, 0, 0}, {1, 1, 0}, {2, -1, 1}, {3, 0, -1}, {4, 2, 0}, {100, 100, 100}};
    return *BSplineCurve3D::make(3, poles, {0.0, k1, k2, 2.0}, {4, 1, 1, 4}, false);
}

BoundingBox3D box_of(std::vector<Point3D> points) { return *BoundingBox3D::of_points(points); }

TEST(RangeBoxes, OneUlpSpanIsFoundByItsKnotIndex) {
    const BSplineCurve3D c = narrow_span_curve();
    const double k1 = std::nextafter(1.0, 2.0);
    const double k2 = std::nextafter(k1, 2.0);
    // the midpoint of [k1, k2] rounds onto k2, the start of the next span
    ASSERT_EQ((k1 + k2) * 0.5, k2);
    const BoundingBox3D box = range_box(c, k1, k2);
    const auto poles = c.poles();
    const BoundingBox3D expected = box_of({c.eval_point(k1), poles[1], poles[2], poles[3], poles[4]});
    EXPECT_TRUE(box == expected);
    EXPECT_LT(box.max.x, 100.0);
}

TEST(RangeBoxes, WholeSpansAddExactlyTheirPoles) {
    std::vector<Point3D> poles;
    for (int i = 0; i < 9; ++i) poles.push_back({double(i), std::sin(i * 1.3) * 4, std::cos(i * 0.7) * 3});
    const BSplineCurve3D c = *BSplineCurve3D::make(3, poles, {0, 1, 2, 3, 4, 5, 6}, {4, 1, 1, 1, 1, 1, 4}, false);
    // spans [2, 3] and [3, 4] start at knot indices 5 and 6: poles 2 .. 6
    const BoundingBox3D box = range_box(c, 2.0, 4.0);
    EXPECT_TRUE(box == box_of({c.eval_point(2.0), poles[2], poles[3], poles[4], poles[5], poles[6]}));
}

TEST(RangeBoxes, PeriodicRangesAcrossTheSeamHoldTheCurve) {
    std::vector<Point3D> poles{{2, 0, 0}, {1, 2, 0.5}, {-1, 2, -0.5}, {-2, 0, 1}, {-1, -2, 0}, {1, -2, -1}};
    const BSplineCurve3D c = *BSplineCurve3D::make(3, poles, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}, true);
    for (auto [a, b] : {std::pair{5.5, 7.25}, {-3.0, 2.5}, {0.0, 6.0}, {11.9, 12.1}}) {
        const BoundingBox3D box = range_box(c, a, b);
        for (int i = 0; i <= 400; ++i) {
            const Point3D p = c.eval_point(a + (b - a) * i / 400.0);
            EXPECT_TRUE(box.enlarged(1e-12).encloses(p)) << a << " " << b << " " << i;
        }
    }
}

TEST(RangeBoxes, AllocateNothing) {
    const BSplineCurve3D c = narrow_span_curve();
    const Curve3D curve(c);
    const Curve3D circle(*Circle3D::make({1, 2, 3}, {0, 1, 1}, 2.0));
    (void)c.knot_vector().knots();  // the distinct knots are cached on first use
    const long before = allocations_so_far();
    double sum = 0.0;
    sum += range_box(c, 0.3, 1.7).max.x;
    sum += range_box(curve, 0.0, 2.0).max.y;
    sum += range_box(circle, 0.5, 2.0).min.z;
    EXPECT_EQ(allocations_so_far() - before, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace tavrilon
