#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.hpp"
#include "values/angles.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

constexpr double kPi = 3.141592653589793;

TEST(AngleWrap, NegativeAnglesAndTheRoundingToTwoPi) {
    EXPECT_EQ(wrap_angle(-kPi / 2), 3 * kPi / 2);
    EXPECT_EQ(wrap_angle(-1e-17), 0.0);  // -1e-17 + 2pi rounds to 2pi
    EXPECT_EQ(wrap_angle(kPi), kPi);
    EXPECT_TRUE(std::isnan(wrap_angle(kNaN)));
}

TEST(AngleWrap, IntoPeriodByWholeTurns) {
    struct Row {
        double t;
        double expected;
    };
    const Row rows[] = {
        {0.0, 0.0},
        {-0.0, 0.0},
        {1.0, 1.0},
        {TWO_PI, 0.0},
        {TWO_PI + 1.0, (TWO_PI + 1.0) - TWO_PI},
        {-1.0, -1.0 + TWO_PI},
        {-TWO_PI, 0.0},
        // Tiny negative angles, whose turn added back rounds to 2π.
        {-1e-20, 0.0},
        {-std::numeric_limits<double>::denorm_min(), 0.0},
        {kNaN, 0.0},
        {-kInf, 0.0},
        {kInf, 0.0},
    };
    for (const Row& r : rows) {
        const double got = into_period(r.t);
        EXPECT_EQ(got, r.expected) << r.t;
        // -0 is inside the period and comes back as it is; every other zero is +0.
        if (r.t != 0.0) {
            EXPECT_FALSE(std::signbit(got)) << r.t;
        }
    }
    // Many turns away: the result is in [0, 2π) and differs from t by whole
    // turns up to the rounding of t itself.
    for (double t : {-1e6, -123.456, 50.0, 7.5e5}) {
        const double got = into_period(t);
        EXPECT_GE(got, 0.0) << t;
        EXPECT_LT(got, TWO_PI) << t;
        const double turns = (t - got) / TWO_PI;
        EXPECT_NEAR(turns, std::round(turns), 1e-9) << t;
    }
}

}  // namespace
}  // namespace tavrilon
