// The steps that tell a family of equal distance minima, with a flavour over
// an explicit distance function d(s, t): flat and rising valleys, a ridge
// between equal minima, and anchors the valley does not reach.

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
    bool flat(const CurveCurveExtremum& k, double ds, double dt, double to, double within, int probes) const {
        return flat_between(*this, k, ds, dt, to, within, probes);
    }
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

// A valley is flat while the distance stays within the given bound of the kept
// minimum's: a slope of 1e-8 per unit of s over 5 units stays within 1e-7,
// 1e-7 does not; a ridge between equal minima is no valley.
TEST(ValleyMergeTest, FlatBetweenHoldsOnlyWithinTheBound) {
    struct Case {
        std::function<double(double, double)> d;
        bool flat;
    };
    const auto ridge = [](double s, double t) { return 1.0 + 0.5 * std::sin(s) * std::sin(s) + (t - s) * (t - s); };
    for (const Case& c : {Case{parallel_pair(0.0), true}, Case{parallel_pair(1e-8), true},
                          Case{parallel_pair(1e-7), false}, Case{ridge, false}}) {
        const FunctionValleys flavour{c.d};
        const CurveCurveExtremum from = on(c.d, 0.0, 0.0);
        EXPECT_EQ(flat_between(flavour, from, kPi, kPi, c.d(kPi, kPi), 1e-7), c.flat);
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
        const CurveCurveExtremum kept = on(flavour.d, 5, 5);
        EXPECT_EQ(family_anchor(flavour, kept, kTol.confusion), c.expected);
    }
}

}  // namespace
}  // namespace tavrilon::itest
