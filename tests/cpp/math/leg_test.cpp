#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "math/leg.hpp"

namespace tavrilon {
namespace {

// Where both squares are ordinary, the plain formula to the bit.
TEST(Leg, OrdinaryLengthsKeepThePlainFormula) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 1000; ++i) {
        const double hyp = std::ldexp(u(rng) + 0.5, static_cast<int>(rng() % 400) - 200);
        const double side = hyp * u(rng);
        EXPECT_EQ(leg(hyp, side), std::sqrt(hyp * hyp - side * side)) << hyp << " " << side;
        EXPECT_EQ(leg(-hyp, -side), leg(hyp, side));
    }
}

// Squares that overflow or underflow: the factored form, within a few
// roundings of the exact value, which scaling by a power of two gives.
TEST(Leg, ExtremeLengthsAreMeasuredWithoutOverflowOrUnderflow) {
    for (const int e : {-1070, -900, -600, 520, 700, 1020}) {
        const double hyp = std::ldexp(5.0, e - 3);
        const double side = std::ldexp(3.0, e - 3);
        EXPECT_NEAR(leg(hyp, side) / std::ldexp(4.0, e - 3), 1.0, 1e-15) << e;
    }
    EXPECT_EQ(leg(1e300, 0.0), 1e300);
    EXPECT_EQ(leg(std::numeric_limits<double>::max(), 0.0), std::numeric_limits<double>::max());
}

TEST(Leg, ASideAtLeastTheHypotenuseGivesZeroAndNaNStaysNaN) {
    EXPECT_EQ(leg(1.0, 1.0), 0.0);
    EXPECT_EQ(leg(1.0, 2.0), 0.0);
    EXPECT_EQ(leg(1e300, 2e300), 0.0);
    EXPECT_TRUE(std::isnan(leg(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(leg(1e300, std::nan(""))));
}

}  // namespace
}  // namespace tavrilon
