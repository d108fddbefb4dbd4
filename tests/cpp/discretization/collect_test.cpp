#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "discretization/discretize.hpp"
#include "discretization_samples.hpp"

namespace tavrilon {
namespace {

using testing_support::criteria;
using testing_support::unit_circle;

TEST(Collect, CountsTooLargeToHoldAreRefusedBeforeAllocating) {
    EXPECT_THROW(discretize(unit_circle(), criteria(1e-15)), std::bad_alloc);
    EXPECT_THROW(discretize(*Circle3D::from_frame(Frame3D::world(), 1e300), criteria(1e-300)), std::bad_alloc);
    EXPECT_THROW(discretize(unit_circle(), criteria(std::numeric_limits<double>::denorm_min())), std::bad_alloc);
}

// A range only a few units in the last place wide cannot hold the count a tiny
// chord bound asks for; it gets as many steps as keep its parameters strictly
// increasing, with the bounds of that count.
TEST(StepRules, RangesAFewUlpsWideKeepIncreasingParameters) {
    const double first = 1e6;
    double last = first;
    for (int i = 0; i < 9; ++i) last = std::nextafter(last, INFINITY);
    const auto arc = *TrimmedCurve3D::make(Curve3D(unit_circle()), first, last);
    const Discretization3D d = discretize(arc, criteria(1e-300));
    ASSERT_EQ(d.parameters.size(), 3u);
    EXPECT_LT(d.parameters[0], d.parameters[1]);
    EXPECT_LT(d.parameters[1], d.parameters[2]);
    EXPECT_EQ(d.parameters.back(), last);
}

// The step count a range can hold: each step at least four units in the
// last place of the larger end, and at least one step.
TEST(DistinctSteps, FourUnitsInTheLastPlacePerStep) {
    using discretization::distinct_steps;
    const double one_ulp = std::nextafter(1.0, 2.0) - 1.0;
    EXPECT_EQ(distinct_steps(1.0, 1.0 + 40 * one_ulp), 10u);
    EXPECT_EQ(distinct_steps(1.0, 1.0 + 3 * one_ulp), 1u);
    EXPECT_EQ(distinct_steps(-2.0, 1.0), std::uint64_t{3} << 49);  // the unit of 2 is 2^-51
    // A range across zero measures by its larger end; from 0 to a power of two
    // every binade holds the same count, subnormal ones in subnormal units.
    EXPECT_EQ(distinct_steps(-1e-300, 1.0), std::uint64_t{1} << 50);
    EXPECT_EQ(distinct_steps(0.0, 0x1p900), std::uint64_t{1} << 50);
    EXPECT_EQ(distinct_steps(0.0, 0x1p-1070), 4u);
    // A range whose width overflows counts one step.
    EXPECT_EQ(distinct_steps(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()), 1u);
}

}  // namespace
}  // namespace tavrilon
