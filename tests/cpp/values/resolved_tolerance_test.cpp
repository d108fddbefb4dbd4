// The tolerance of the numeric searches: NaN and negative fields read as 0,
// and a confusion below what doubles resolve at the shapes' size, or one that
// is not a finite number, is raised to RESOLVED_ULPS units in the last place
// there, exactly, at any scale down to 2^-850.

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
        // Below the floor, and what is no distance at all (NaN, ±∞).
        for (const double confusion : {kNaN, -kNaN, -kInf, kInf, -1.0, -0.0, 0.0, 5e-324, 1e-320, 0.5 * floor}) {
            EXPECT_EQ(resolved_confusion(confusion, extent), floor) << confusion << " at " << extent;
        }
        // At or above the floor the caller's value stands.
        for (const double confusion : {floor, 1e-7 * extent, 1e3 * extent, 1e300}) {
            EXPECT_EQ(resolved_confusion(confusion, extent), confusion) << confusion << " at " << extent;
        }
    }
    // No extent to speak of (every size and distance 0, none, or one below
    // 2^-850): 4 ulps of 2^-850, whose small multiples keep full precision.
    for (const double extent : {0.0, -1.0, kNaN, kInf, 5e-324, 0x1p-1000, 0x1p-851}) {
        for (const double confusion : {kNaN, kInf, -kInf, 0.0, 1e-310, 0x1p-901}) {
            EXPECT_EQ(resolved_confusion(confusion, extent), 0x1p-900) << confusion << " at " << extent;
        }
        EXPECT_EQ(resolved_confusion(1e-7, extent), 1e-7) << extent;
    }
    EXPECT_EQ(resolved_confusion(0.0, 0x1p-850), 0x1p-900);
    EXPECT_EQ(resolved_confusion(0.0, 0x1p-849), 0x1p-899);
}

TEST(ResolvedTolerance, AngularAndParametricReadNanAndNegativeAsZero) {
    const Tolerance odd = resolved_tolerance({kNaN, kNaN, -2.0}, 2.0);
    EXPECT_EQ(odd.confusion, 8.0 * 0x1p-52);
    EXPECT_EQ(odd.angular, 0.0);
    EXPECT_EQ(odd.parametric, 0.0);
    const Tolerance plain = resolved_tolerance(Tolerance{}, 2.0);
    EXPECT_EQ(plain, Tolerance{});
    const Tolerance wide = resolved_tolerance({kInf, kInf, kInf}, 2.0);
    EXPECT_EQ(wide.confusion, 8.0 * 0x1p-52);
    EXPECT_EQ(wide.angular, kInf);
    EXPECT_EQ(wide.parametric, kInf);
}

}  // namespace
}  // namespace tavrilon
