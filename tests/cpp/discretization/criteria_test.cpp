/*
 * Checks which chord and angle deviations DiscretizationCriteria::make accepts, which error it
 * gives when it refuses, and how angle_limit reports the angle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "discretization/criteria.hpp"

namespace tavrilon {
namespace {

TEST(DiscretizationCriteria, ChordIsTestedFirstThenAngle) {
    using E = DiscretizationCriteriaError;
    for (double bad : std::initializer_list<double>{0.0, -0.0, -1.0, INFINITY, -INFINITY, NAN}) {
        EXPECT_EQ(DiscretizationCriteria::make(bad, std::nullopt).error(), E::InvalidChordDeviation);
        // Both arguments are bad here, and the error must name the chord.
        EXPECT_EQ(DiscretizationCriteria::make(bad, 0.0).error(), E::InvalidChordDeviation);
        EXPECT_EQ(DiscretizationCriteria::make(0.1, bad).error(), E::InvalidAngleDeviation);
    }
    // The smallest positive double passes, so the chord has no lower limit other than being above
    // zero.
    EXPECT_TRUE(DiscretizationCriteria::make(std::numeric_limits<double>::denorm_min(), std::nullopt).has_value());
}

TEST(DiscretizationCriteria, AnAngleOfPiOrMoreBoundsNothing) {
    EXPECT_EQ(DiscretizationCriteria::make(0.1, std::nullopt)->angle_limit(), std::nullopt);
    // This is the double nearest to π and already counts as no limit. The next double below it,
    // tested last, must come back unchanged.
    EXPECT_EQ(DiscretizationCriteria::make(0.1, 3.141592653589793)->angle_limit(), std::nullopt);
    EXPECT_EQ(DiscretizationCriteria::make(0.1, 4.0)->angle_limit(), std::nullopt);
    EXPECT_EQ(DiscretizationCriteria::make(0.1, 3.1415926535897927)->angle_limit(), 3.1415926535897927);
}

}  // namespace
}  // namespace tavrilon
