// Collapsing continuous families of equal distance minima to one
// representative, with a flavour over an explicit distance function d(s, t):
// two parallel segments (a valley along s = t), separated equal minima, slowly
// rising valleys, repeats at one parameter pair, and anchors the valley does
// not reach.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "intersect/numeric/valley_merge.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

// Probes d along the straight way between parameter pairs; valleys move to
// the first of the two anchors (s, t) they reach.
struct FunctionValleys {
    std::function<double(double, double)> d;
    std::array<std::array<double, 2>, 2> anchors{};

    double probe(const CurveCurveExtremum& k, double f, double ds, double dt) const {
        return d(k.first_param + f * ds, k.second_param + f * dt);
    }
    double first_difference(double s, double sk) const { return s - sk; }
    double second_difference(double t, double tk) const { return t - tk; }
    std::optional<ValleyAnchor> anchor(const CurveCurveExtremum& k, int side) const {
        const auto [s, t] = anchors[static_cast<std::size_t>(side)];
        return ValleyAnchor{{s, t, d(s, t)}, s - k.first_param, t - k.second_param};
    }
};

// a(s) = (s, 0, 0) and b(t) = (t, 1, 0), plus `rise`·s.
std::function<double(double, double)> parallel_pair(double rise) {
    return [rise](double s, double t) { return std::hypot(s - t, 1.0) + rise * s; };
}

CurveCurveExtremum on(const std::function<double(double, double)>& d, double s, double t) { return {s, t, d(s, t)}; }

TEST(ValleyMergeTest, AParallelPairBecomesOneMinimumAtTheAnchor) {
    const FunctionValleys flavour{parallel_pair(0.0)};
    const auto& d = flavour.d;
    // Any order, any number of members of the family.
    const std::vector<std::vector<CurveCurveExtremum>> inputs{
        {on(d, 2, 2), on(d, 7, 7), on(d, 5, 5)},
        {on(d, 9.5, 9.5), on(d, 0.25, 0.25)},
        {on(d, 3, 3)},
    };
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<CurveCurveExtremum> merged = merge_valleys(flavour, inputs[i], kTol);
        if (inputs[i].size() == 1) {
            // A single minimum is no valley: it stays where it is.
            ASSERT_EQ(merged.size(), 1u);
            EXPECT_EQ(merged[0], inputs[i][0]);
            continue;
        }
        ASSERT_EQ(merged.size(), 1u) << "input " << i;
        EXPECT_EQ(merged[0], (CurveCurveExtremum{0.0, 0.0, 1.0})) << "input " << i;
    }
}

TEST(ValleyMergeTest, MinimaSeparatedByARiseStaySeparate) {
    // Equal distances at s = 0 and s = π, a ridge of 1.5 between them.
    const FunctionValleys bumps{
        [](double s, double t) { return 1.0 + 0.5 * std::sin(s) * std::sin(s) + (t - s) * (t - s); }};
    const std::vector<CurveCurveExtremum> merged = merge_valleys(bumps, {on(bumps.d, kPi, kPi), on(bumps.d, 0.0, 0.0)},
                                                                 kTol);
    ASSERT_EQ(merged.size(), 2u);
    // Equal distances keep their order.
    EXPECT_EQ(merged[0].first_param, kPi);
    EXPECT_EQ(merged[1].first_param, 0.0);
}

// A valley counts as flat while the distance stays within confusion of the
// kept minimum: a slope of 1e-8 per unit of s over 5 units merges, 1e-7 does
// not.
TEST(ValleyMergeTest, ARisingValleyMergesOnlyWithinConfusion) {
    struct Case {
        double rise;
        std::size_t count;
    };
    for (const Case c : {Case{0.0, 1}, Case{1e-8, 1}, Case{1e-7, 2}, Case{1e-3, 2}}) {
        const FunctionValleys flavour{parallel_pair(c.rise), {{{2.0, 2.0}, {2.0, 2.0}}}};
        const std::vector<CurveCurveExtremum> merged = merge_valleys(flavour,
                                                                     {on(flavour.d, 7, 7), on(flavour.d, 2, 2)}, kTol);
        ASSERT_EQ(merged.size(), c.count) << "rise " << c.rise;
        // Ascending by distance: the lower end of the valley first.
        EXPECT_EQ(merged[0].first_param, 2.0) << "rise " << c.rise;
    }
}

TEST(ValleyMergeTest, RepeatsAtOneParameterPairAreNoValley) {
    const FunctionValleys flavour{parallel_pair(0.0)};
    const std::vector<CurveCurveExtremum> merged = merge_valleys(
        flavour, {on(flavour.d, 2, 2), {2.0 + 1e-12, 2.0, 1.0}, on(flavour.d, 2, 2)}, kTol);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], (CurveCurveExtremum{2.0, 2.0, 1.0}));
}

TEST(ValleyMergeTest, AValleyThatDoesNotReachItsAnchorsStaysAtItsLowestMember) {
    // The anchors sit across a ridge (d = 1 + 0.5 there), or off the valley.
    const FunctionValleys ridge{
        [](double s, double t) { return std::hypot(s - t, 1.0) + (s < 1.0 ? 0.5 * (1.0 - s) : 0.0); }};
    const FunctionValleys off{parallel_pair(0.0), {{{0.0, 3.0}, {3.0, 0.0}}}};
    for (const FunctionValleys& flavour : {ridge, off}) {
        const std::vector<CurveCurveExtremum> merged = merge_valleys(flavour,
                                                                     {on(flavour.d, 5, 5), on(flavour.d, 2, 2)}, kTol);
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0], (CurveCurveExtremum{5.0, 5.0, 1.0}));
    }
}

// A valley that misses the first anchor (the first curve's base) moves to the
// second (the second curve's base) when it reaches that, and to the first
// whenever it reaches both.
TEST(ValleyMergeTest, AValleyMissingTheFirstAnchorMovesToTheSecond) {
    struct Case {
        std::array<std::array<double, 2>, 2> anchors;
        CurveCurveExtremum expected;
    };
    const Case cases[] = {
        {{{{0.0, 3.0}, {4.0, 4.0}}}, {4.0, 4.0, 1.0}},
        {{{{1.0, 1.0}, {4.0, 4.0}}}, {1.0, 1.0, 1.0}},
        {{{{0.0, 3.0}, {4.0, 0.0}}}, {5.0, 5.0, 1.0}},
    };
    for (const Case& c : cases) {
        const FunctionValleys flavour{parallel_pair(0.0), c.anchors};
        const std::vector<CurveCurveExtremum> merged = merge_valleys(flavour,
                                                                     {on(flavour.d, 5, 5), on(flavour.d, 2, 2)}, kTol);
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0], c.expected);
    }
}

}  // namespace
}  // namespace tavrilon::itest
