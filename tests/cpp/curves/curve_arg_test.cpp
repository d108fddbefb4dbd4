#include <gtest/gtest.h>

#include "curves/curve_arg.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

// A trimmed curve is searched as an interval: its range as bounds and no
// period, even on a periodic basis; its points are its basis's everywhere.
TEST(CurveArg, TrimmedCurvesAreIntervals) {
    const Curve3D circle{*Circle3D::make({1, 0, 0}, {0, 0, 1}, 2.0)};
    const CurveArg whole(circle);
    EXPECT_EQ(whole.bounds(), (Domain{0.0, kTwoPi}));
    EXPECT_EQ(whole.period(), kTwoPi);

    const CurveArg arc(*TrimmedCurve3D::make(circle, -1.0, 2.0));
    EXPECT_EQ(arc.bounds(), (Domain{-1.0, 2.0}));
    EXPECT_FALSE(arc.period().has_value());
    EXPECT_EQ(&arc.curve(), &std::get<TrimmedCurve3D>(arc.variant()).basis());
    for (double t : {-3.0, -1.0, 0.5, 5.0}) {
        EXPECT_EQ(arc.eval_point(t), circle.eval_point(t));
        EXPECT_EQ(arc.eval_derivative(t, 2), circle.eval_derivative(t, 2));
    }
}

}  // namespace
}  // namespace tavrilon
