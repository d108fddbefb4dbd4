/*
 * Checks the step rules that decide how many equal segments a range of a curve needs and what
 * deviations they report. for_each_run sends runs of segments to a RunCollector, from which the
 * tests read the counts and deviations. A table fixes the counts, further tests fix the
 * deviations, and the last one samples trimmed curves through discretize.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "discretization/discretize.hpp"
#include "discretization/elementary.hpp"
#include "discretization_oracle.hpp"
#include "discretization_samples.hpp"
#include "param_name.hpp"
#include "values/angles.hpp"

namespace tavrilon {
namespace {

using discretization::RunCollector;
using testing_support::check_by_sampling;
using testing_support::criteria;
using testing_support::ellipse;
using testing_support::hyperbola;
using testing_support::parabola;
using testing_support::unit_circle;

// The single run of a step rule over [first, last].
template <class Curve>
discretization::SegmentRun one_run(const Curve& curve, const DiscretizationCriteria& c, double first, double last,
                                   std::uint64_t minimum = 1) {
    // The collector expands a run into one entry for each segment, so the first deviations stand
    // for the whole run. An ASSERT cannot be used in a function that returns a value, so a wrong
    // number of runs is recorded and the function goes on.
    RunCollector<Point3D> sink;
    discretization::for_each_run(curve, c, minimum, sink, first, last);
    EXPECT_EQ(sink.runs(), 1u);
    const auto& d = sink.result();
    return {first, last, d.chord_deviations.size(), d.chord_deviations.front(), d.angle_deviations.front()};
}

// One row of the table: a curve, its range, the criteria and the number of segments expected when
// the minimum is 1.
struct CountCase {
    std::string name;
    Curve3D curve;
    double first;
    double last;
    double chord;
    std::optional<double> angle;
    std::uint64_t count;
};

class StepCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(StepCounts, MatchTheTable) {
    const CountCase& c = GetParam();
    RunCollector<Point3D> sink;
    discretization::for_each_run(c.curve, criteria(c.chord, c.angle), 1, sink, c.first, c.last);
    EXPECT_EQ(sink.segments(), c.count);
}

// For the unit circle the chord deviation is 1 - cos(π/n). A limit of 0.01 needs n of at least
// 22.2, so 23, and an angle of π/8 needs π/n within it, so 8. The round ellipse must match the
// circle's 23. With loose criteria the 2 by 1 ellipse still gets 4 segments over the turn where
// the circle gets 1.
INSTANTIATE_TEST_SUITE_P(Conics, StepCounts,
                         ::testing::Values(CountCase{"circle_chord", unit_circle(), 0, TWO_PI, 0.01, std::nullopt, 23},
                                           CountCase{"circle_angle", unit_circle(), 0, TWO_PI, 10, PI / 8, 8},
                                           CountCase{"circle_loose", unit_circle(), 0, TWO_PI, 10, std::nullopt, 1},
                                           CountCase{"round_ellipse", ellipse(1, 1), 0, TWO_PI, 0.01, std::nullopt, 23},
                                           CountCase{"ellipse_chord", ellipse(2, 1), 0, TWO_PI, 0.01, std::nullopt, 32},
                                           CountCase{"ellipse_loose", ellipse(2, 1), 0, TWO_PI, 10, std::nullopt, 4},
                                           CountCase{"ellipse_angle", ellipse(2, 1), 0, TWO_PI, 10, PI / 8, 16},
                                           CountCase{"parabola_loose", parabola(1), -2, 2, 100, std::nullopt, 1},
                                           CountCase{"parabola_chord", parabola(1), -2, 2, 0.005, std::nullopt, 15},
                                           CountCase{"parabola_angle", parabola(1), -2, 2, 100, 0.2, 5},
                                           CountCase{"hyperbola_chord", hyperbola(2, 1), -1, 1, 0.01, std::nullopt, 11},
                                           CountCase{"hyperbola_loose", hyperbola(2, 1), -1, 1, 100, std::nullopt, 1},
                                           CountCase{"line", *Line3D::make({0, 0, 0}, {1, 2, 3}), -5, 7, 1e-9, 1e-9,
                                                     1}),
                         testing_support::ParamName{});

TEST(StepRules, CircleDeviations) {
    const auto chord = one_run(unit_circle(), criteria(0.01), 0, TWO_PI);
    EXPECT_NEAR(chord.chord_deviation, 0.0093141, 1e-7);
    // The angle deviation is half of what one segment turns, 2π/23.
    EXPECT_NEAR(chord.angle_deviation, PI / 23, 1e-15);
    const auto angle = one_run(unit_circle(), criteria(10, PI / 8), 0, TWO_PI);
    EXPECT_EQ(angle.angle_deviation, 0.39269908169872414);
    EXPECT_NEAR(angle.chord_deviation, 0.076120, 1e-6);
    const auto loose = one_run(unit_circle(), criteria(10), 0, TWO_PI);
    // A single segment over the whole turn starts and ends at the same point. The opposite point
    // lies a diameter away, and the tangent can point in the reverse direction.
    EXPECT_EQ(loose.chord_deviation, 2.0);
    EXPECT_EQ(loose.angle_deviation, PI);
}

TEST(StepRules, ZeroRadiusCircle) {
    const Circle3D dot = *Circle3D::from_frame(Frame3D::world(), 0.0);
    const auto plain = one_run(dot, criteria(1e-9), 0, TWO_PI);
    EXPECT_EQ(plain.count, 1u);
    EXPECT_EQ(plain.chord_deviation, 0.0);
    // With no radius the chord deviation is 0 for any count, but the angle limit still applies:
    // π/n within 0.5 needs n of at least 6.28, so 7.
    EXPECT_EQ(one_run(dot, criteria(1e-9, 0.5), 0, TWO_PI).count, 7u);
}

TEST(StepRules, ParabolaDeviations) {
    const auto loose = one_run(parabola(1), criteria(100), -2, 2);
    // One step of 4 gives 4² / 16 = 1, and the fine case below follows the same square law. A
    // limit of 0.005 allows steps up to 0.283, and 4 / 0.283 = 14.1 makes 15 segments.
    EXPECT_EQ(loose.chord_deviation, 1.0);
    EXPECT_NEAR(loose.angle_deviation, std::atan2(1.0, 0.75), 1e-15);
    const auto fine = one_run(parabola(1), criteria(0.005), -2, 2);
    EXPECT_NEAR(fine.chord_deviation, (4.0 / 15) * (4.0 / 15) / 16, 1e-15);
}

TEST(StepRules, RaisingTheMinimumLowersTheDeviations) {
    const auto own = one_run(ellipse(2, 1), criteria(0.01), 0, 1.0);
    // The minimum is above the count the criteria ask for, so it decides the count, and the
    // deviations must be worked out again for the shorter steps.
    const auto raised = one_run(ellipse(2, 1), criteria(0.01), 0, 1.0, own.count + 5);
    EXPECT_EQ(raised.count, own.count + 5);
    EXPECT_LT(raised.chord_deviation, own.chord_deviation);
    EXPECT_LT(raised.angle_deviation, own.angle_deviation);
}

// Every analytic rule's bounds hold by sampling, over ranges of several kinds.
TEST(StepRules, BoundsHoldBySampling) {
    const std::vector<DiscretizationCriteria> cases{criteria(1e-2), criteria(1e-3, 0.1), criteria(0.5, 0.3),
                                                    criteria(5.0), criteria(1e-4, 2.0)};
    // The ranges cover whole turns, ranges that cross zero and ranges that start past it. The 5 by
    // 0.2 ellipse is very flat, so its direction changes fast near the ends of the long axis.
    const std::vector<std::pair<Curve3D, std::pair<double, double>>> curves{
        {unit_circle(), {0, TWO_PI}}, {*Circle3D::make({1, 2, 3}, {1, 1, 1}, 2.5), {-1.0, 2.0}},
        {ellipse(3, 1), {0, TWO_PI}}, {ellipse(5, 0.2), {0.3, 4.0}},
        {parabola(0.5), {-3, 2}},     {parabola(2), {1, 4}},
        {hyperbola(2, 1), {-1, 1.5}}, {hyperbola(0.5, 3), {0.2, 2}},
    };
    for (const auto& [curve, range] : curves) {
        for (const auto& c : cases) {
            // The trimmed curve carries the range into discretize, while the sampling evaluates
            // the untrimmed curve at the same parameters.
            const auto trimmed = *TrimmedCurve3D::make(curve, range.first, range.second);
            const Discretization3D d = discretize(trimmed, c);
            // The scale of 10 allows 1e-11 of rounding in the distances and skips the angle check
            // where a chord or tangent is shorter than 1e-8.
            check_by_sampling(
                d, c, [&](double t) { return curve.eval_point(t); },
                [&](double t) { return curve.eval_derivative(t, 1); }, 10.0);
        }
    }
}

}  // namespace
}  // namespace tavrilon
