#include <gtest/gtest.h>

#include <algorithm>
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

using discretization::collect_runs;
using discretization::MAX_SEGMENTS;
using discretization::RunCollector;
using discretization::SEGMENTS_BEFORE_COUNTING;
using discretization::SegmentRun;

// A step rule of `runs` runs of `each` segments over [r, r + 1]; it counts its
// calls and records the most room the collector held.
struct EqualRuns {
    std::uint64_t runs;
    std::uint64_t each;
    std::size_t* calls;
    std::size_t* most_room;

    void operator()(const DiscretizationCriteria&, std::uint64_t, RunCollector<Point3D>& sink) const {
        ++*calls;
        for (std::uint64_t r = 0; r < runs; ++r) {
            const double first = static_cast<double>(r);
            sink.add(SegmentRun{first, first + 1.0, each, 1e-3, 0.5},
                     [](double f, double t) { return Point3D{t, f, 0.0}; });
            *most_room = std::max(*most_room, sink.result().points.capacity());
        }
    }
};

Discretization3D collect_equal_runs(const EqualRuns& rule) {
    return collect_runs<Point3D>(
        rule, [](double t) { return Point3D{t, 0.0, 0.0}; }, false, criteria(1.0), 0.0, static_cast<double>(rule.runs));
}

// A result the collector would not store at first is cut again into room made
// for its counted size: the same polyline as one pass that stores everything.
TEST(Collect, ALargeResultIsCutAgainAtItsCountedSize) {
    for (const std::uint64_t runs : {1u, 3u, 100u}) {
        const std::uint64_t each = (SEGMENTS_BEFORE_COUNTING + 7) / runs + 1;
        std::size_t calls = 0;
        std::size_t most_room = 0;
        const EqualRuns rule{runs, each, &calls, &most_room};
        const Discretization3D d = collect_equal_runs(rule);
        EXPECT_EQ(calls, 2u) << runs;
        ASSERT_EQ(d.chord_deviations.size(), runs * each);
        EXPECT_EQ(d.points.capacity(), runs * each + 1) << "room made once, at the counted size";

        std::size_t direct_calls = 0;
        RunCollector<Point3D> direct;
        direct.store(runs * each);
        EqualRuns{runs, each, &direct_calls, &most_room}(criteria(1.0), 1, direct);
        ASSERT_TRUE(direct.complete());
        const Discretization3D& all = direct.result();
        ASSERT_EQ(all.parameters.size() + 1, d.parameters.size());
        EXPECT_TRUE(std::equal(all.parameters.begin() + 1, all.parameters.end(), d.parameters.begin() + 1));
        EXPECT_TRUE(std::equal(all.points.begin() + 1, all.points.end(), d.points.begin() + 1));
        EXPECT_EQ(all.chord_deviations, d.chord_deviations);
        EXPECT_EQ(all.angle_deviations, d.angle_deviations);
    }
    // Within the budget the rule runs once.
    std::size_t calls = 0;
    std::size_t most_room = 0;
    const Discretization3D d = collect_equal_runs(EqualRuns{4, SEGMENTS_BEFORE_COUNTING / 4, &calls, &most_room});
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(d.chord_deviations.size(), SEGMENTS_BEFORE_COUNTING);
}

// Runs that add up past the cap are refused as soon as the count passes it,
// having stored no more than the budget.
TEST(Collect, ACountPastTheCapIsRefusedWithinTheBudget) {
    for (const std::uint64_t each : {std::uint64_t{1000}, SEGMENTS_BEFORE_COUNTING / 3, SEGMENTS_BEFORE_COUNTING * 5}) {
        std::size_t calls = 0;
        std::size_t most_room = 0;
        const EqualRuns rule{MAX_SEGMENTS / each + 1, each, &calls, &most_room};
        try {
            collect_equal_runs(rule);
            ADD_FAILURE() << "no refusal for " << each;
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "the discretization needs more than 67108864 segments");
        }
        EXPECT_EQ(calls, 1u);
        EXPECT_LE(most_room, 2 * SEGMENTS_BEFORE_COUNTING + 2) << each;
    }
}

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
