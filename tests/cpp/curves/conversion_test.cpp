// The whole circle and ellipse as exact B-splines: the same bits as the
// general placement of the unit circle net, and one allocation per stored
// array.
#include <gtest/gtest.h>

#include "allocation_count.hpp"
#include "curves/conversion.hpp"

namespace tavrilon {
namespace {

TEST(WholeConics, SameBitsAsThePlacedUnitCircle) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    const Ellipse3D ellipse = *Ellipse3D::from_frame(circle.frame(), 4.0, 1.5);
    const auto c = to_bspline(circle);
    const auto e = to_bspline(ellipse);
    ASSERT_TRUE(c.has_value() && e.has_value());
    EXPECT_TRUE(*c == *place(full_circle(), circle.frame(), 5.0, 5.0));
    EXPECT_TRUE(*e == *place(full_circle(), circle.frame(), 4.0, 1.5));
    EXPECT_TRUE(c->is_periodic());
    EXPECT_EQ(c->pole_count(), 8u);
    EXPECT_EQ(c->knots().size(), 5u);
    EXPECT_EQ(c->multiplicities()[0], 2u);
}

TEST(WholeConics, OneAllocationForTheWholeCurve) {
    const Circle3D circle = *Circle3D::make({1, 2, 3}, {0.3, 0.4, 0.5}, 5.0);
    (void)to_bspline(circle);  // the shared unit circle is computed on the first call
    const long before = allocations_so_far();
    const auto c = to_bspline(circle);
    EXPECT_EQ(allocations_so_far() - before, 1);  // knots, poles and weights in one block
    EXPECT_TRUE(c.has_value());
}

TEST(WholeConics, OverflowingPolesAreNotRepresentable) {
    const Circle3D far = *Circle3D::make({1e308, 0, 0}, {0, 0, 1}, 1e308);
    EXPECT_EQ(to_bspline(far).error(), BSplineConversionError::NotRepresentable);
}

}  // namespace
}  // namespace tavrilon
