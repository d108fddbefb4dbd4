// The tolerance of the numeric searches: NaN and negative fields read as 0,
// and a confusion below what doubles resolve at the shapes' size is raised to
// RESOLVED_ULPS units in the last place there, exactly, at any scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.hpp"
#include "values/resolved_tolerance.hpp"

namespace tavrilon {
namespace {

using testing_support::kInf;
using testing_support::kNaN;

TEST(ResolvedTolerance, ConfusionIsRaisedToWhatDoublesResolveAtTheExtent) {
    for (const double extent : {1.0, 3.0, 0x1p-300, 1e-6, 1e8, 4e200}) {
        const double floor = 4.0 * 0x1p-52 * extent;
        for (const double confusion : {kNaN, -1.0, -0.0, 0.0, 1e-320, 0.5 * floor}) {
            EXPECT_EQ(resolved_confusion(confusion, extent), floor) << confusion << " at " << extent;
        }
        // At or above the floor, and +∞, the caller's value stands.
        for (const double confusion : {floor, 1e-7 * extent, 1e3 * extent, kInf}) {
            EXPECT_EQ(resolved_confusion(confusion, extent), confusion) << confusion << " at " << extent;
        }
    }
    // No extent to speak of (none, or an unbounded one): the smallest normal.
    for (const double extent : {0.0, -1.0, kNaN, kInf}) {
        EXPECT_EQ(resolved_confusion(kNaN, extent), 4.0 * 0x1p-52 * std::numeric_limits<double>::min()) << extent;
        EXPECT_GT(resolved_confusion(0.0, extent), 0.0) << extent;
    }
}

TEST(ResolvedTolerance, AngularAndParametricReadNanAndNegativeAsZero) {
    const Tolerance odd = resolved_tolerance({kNaN, kNaN, -2.0}, 2.0);
    EXPECT_EQ(odd.confusion, 8.0 * 0x1p-52);
    EXPECT_EQ(odd.angular, 0.0);
    EXPECT_EQ(odd.parametric, 0.0);
    const Tolerance plain = resolved_tolerance(Tolerance{}, 2.0);
    EXPECT_EQ(plain, Tolerance{});
    const Tolerance wide = resolved_tolerance({kInf, kInf, kInf}, 2.0);
    EXPECT_EQ(wide.angular, kInf);
    EXPECT_EQ(wide.parametric, kInf);
}

}  // namespace
}  // namespace tavrilon
