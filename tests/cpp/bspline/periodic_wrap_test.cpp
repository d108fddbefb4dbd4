#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bspline/periodic_wrap.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct WrapRow {
    double a, b, u, wrapped, reduced;
};

// periodic_wrap keeps the closed period (b stays b; NaN and infinities, which
// have no place, give NaN); periodic_reduce gives the half-open one (b becomes
// a, NaN stays NaN).
TEST(PeriodicWrap, ClosedAndHalfOpenPeriods) {
    const WrapRow rows[] = {
        {0, 1, 0.25, 0.25, 0.25},  {0, 1, 0.0, 0.0, 0.0},    {0, 1, 1.0, 1.0, 0.0},  {0, 1, 1.25, 0.25, 0.25},
        {0, 1, -0.25, 0.75, 0.75}, {0, 1, 7.0, 0.0, 0.0},    {0, 1, -3.0, 0.0, 0.0}, {2, 6, 13.0, 5.0, 5.0},
        {2, 6, -1.0, 3.0, 3.0},    {-1, 1, 3.5, -0.5, -0.5},
    };
    for (const WrapRow& r : rows) {
        EXPECT_EQ(periodic_wrap(r.a, r.b, r.u), r.wrapped) << r.a << ", " << r.b << ": " << r.u;
        EXPECT_EQ(periodic_reduce(r.a, r.b - r.a, r.u), r.reduced) << r.a << ", " << r.b << ": " << r.u;
    }
    EXPECT_TRUE(std::isnan(periodic_wrap(0, 1, kNaN)));
    EXPECT_TRUE(std::isnan(periodic_wrap(0, 1, kInf)));
    EXPECT_TRUE(std::isnan(periodic_wrap(0, 1, -kInf)));
    EXPECT_TRUE(std::isnan(periodic_reduce(0, 1, kNaN)));
    // A negative period only changes the sign of the remainder's offset.
    EXPECT_EQ(periodic_reduce(0, -1, -0.25), 0.75);
}

TEST(PeriodicWrap, ResultsStayInThePeriodAtAnyDistance) {
    const double a = 0.1, b = 0.1 + 2.0 * 3.141592653589793;
    for (double u = -1e6; u < 1e6; u += 1234.5678) {
        const double w = periodic_wrap(a, b, u);
        EXPECT_GE(w, a) << u;
        EXPECT_LE(w, b) << u;
        const double r = periodic_reduce(a, b - a, u);
        EXPECT_GE(r, a) << u;
        EXPECT_LT(r, b) << u;
        // Both differ from u by whole periods, up to the rounding of u.
        const double turns = (u - r) / (b - a);
        EXPECT_NEAR(turns, std::round(turns), 1e-9) << u;
        EXPECT_NEAR(w, r, 1e-9) << u;
    }
}

}  // namespace
}  // namespace tavrilon
