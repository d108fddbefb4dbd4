// The tangency rule for quadratics: two roots or none become one touching
// root at the vertex when the vertex is accepted; other kinds pass unchanged.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "intersect/closed_form/touching.hpp"

namespace tavrilon::itest {
namespace {

using K = QuadraticSolution::Kind;

// Kind and first value; unused fields hold NaN.
::testing::AssertionResult same(const QuadraticSolution& a, K kind, double first) {
    if (a.kind == kind && (kind == K::None || kind == K::Degenerate || a.first == first)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "kind " << static_cast<int>(a.kind) << " first " << a.first;
}

TEST(TouchingAt, OnlyTwoRootsOrNoneBecomeTouching) {
    const auto yes = [](double) { return true; };
    const auto no = [](double) { return false; };
    const QuadraticSolution two{K::Two, -1.0, 1.0};
    EXPECT_TRUE(same(touching_at(two, 0.0, yes), K::Touching, 0.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::None}, 0.5, yes), K::Touching, 0.5));
    EXPECT_TRUE(same(touching_at(two, 0.0, no), K::Two, -1.0));
    EXPECT_TRUE(same(touching_at(two, std::numeric_limits<double>::infinity(), yes), K::Two, -1.0));
    EXPECT_TRUE(same(touching_at(two, std::nan(""), yes), K::Two, -1.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::One, 2.0}, 0.0, yes), K::One, 2.0));
    EXPECT_TRUE(same(touching_at(QuadraticSolution{K::Degenerate}, 0.0, yes), K::Degenerate, 0.0));
}

}  // namespace
}  // namespace tavrilon::itest
