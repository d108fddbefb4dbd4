#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "bspline/pole_box.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;

TEST(PoleBox, ComponentwiseExtremesIgnoringNaN) {
    EXPECT_FALSE(pole_box({}).has_value());
    const std::vector<Point3D> one{{1, -2, 3}};
    const auto single = pole_box(one);
    ASSERT_TRUE(single.has_value());
    EXPECT_EQ(single->min, (Point3D{1, -2, 3}));
    EXPECT_EQ(single->max, (Point3D{1, -2, 3}));
    // Each coordinate takes its own extremes; a NaN in one coordinate does not
    // hide the others, and the first pole's NaN is replaced by later values.
    const std::vector<Point3D> poles{{kNaN, 0, 5}, {2, -1, kNaN}, {-3, 4, 1}, {0.5, kNaN, -2}};
    const auto box = pole_box(poles);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->min, (Point3D{-3, -1, -2}));
    EXPECT_EQ(box->max, (Point3D{2, 4, 5}));
}

}  // namespace
}  // namespace tavrilon
