/*
 * Checks the scalar helpers that classify doubles and take NaN-tolerant minima and maxima.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "axis.hpp"
#include "bounding_box_3d.hpp"
#include "fp.hpp"
#include "tolerance.hpp"

namespace tavrilon {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Fp, PositiveFinite) {
    // The smallest subnormal and the largest finite double both count, so the accepted range
    // reaches each end.
    EXPECT_TRUE(is_positive_finite(4.9e-324));
    EXPECT_TRUE(is_positive_finite(1.7976931348623157e308));
    for (double x : {0.0, -0.0, -1.0, kNaN, kInf, -kInf}) EXPECT_FALSE(is_positive_finite(x)) << x;
}

TEST(Fp, NaNIgnoringMinMax) {
    EXPECT_EQ(min_ignoring_nan(kNaN, 2.0), 2.0);
    EXPECT_EQ(max_ignoring_nan(3.0, kNaN), 3.0);
    // NaN comes back when neither argument is a number.
    EXPECT_TRUE(std::isnan(min_ignoring_nan(kNaN, kNaN)));
}

}  // namespace
}  // namespace tavrilon
