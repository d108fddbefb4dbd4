// Recognising straight curves traced at constant speed, and the length scale
// of a curve over its domain.

#include <gtest/gtest.h>

#include <optional>

#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/straight_curve.hpp"
#include "numeric_support.hpp"

namespace tavrilon::itest {
namespace {

const Circle3D kUnitCircle = circle(P(0, 0, 0), V(0, 0, 1), 1.0);

TEST(StraightTest, RecognisesCurvesTracedAtConstantSpeedOnly) {
    const CurveArg l = whole(line(P(1, 2, 3), V(0, 3, 4)));
    const std::optional<Straight> sl = Straight::of(l, ParamDomain::of(l));
    ASSERT_TRUE(sl.has_value());
    EXPECT_EQ(sl->base, 0.0);
    EXPECT_TRUE(near(sl->point_at(2.5), l.eval_point(2.5), 1e-14));
    EXPECT_NEAR(sl->parameter_of(P(1, 2 + 0.6, 3 + 0.8) + V(7, 0, 0)), 1.0, 1e-15);

    const CurveArg seg = trimmed(line(P(1, 2, 3), V(1, 0, 0)), 2.0, 5.0);
    const std::optional<Straight> ss = Straight::of(seg, ParamDomain::of(seg));
    ASSERT_TRUE(ss.has_value());
    EXPECT_EQ(ss->base, 2.0);

    const CurveArg c = whole(kUnitCircle);
    EXPECT_FALSE(Straight::of(c, ParamDomain::of(c)).has_value());
    const CurveArg arc = trimmed(kUnitCircle, 0.0, 0.001);
    EXPECT_FALSE(Straight::of(arc, ParamDomain::of(arc)).has_value());
    const CurveArg par = whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.5));
    EXPECT_FALSE(Straight::of(par, ParamDomain::of(par)).has_value());

    const CurveArg even = whole(bspline(1, {P(0, 0, 0), P(2, 0, 0)}, {0, 0, 1, 1}));
    EXPECT_TRUE(Straight::of(even, ParamDomain::of(even)).has_value());
    // Collinear poles, uneven speed.
    const CurveArg uneven = whole(bspline(2, {P(0, 0, 0), P(0.2, 0, 0), P(2, 0, 0)}, {0, 0, 0, 1, 1, 1}));
    EXPECT_FALSE(Straight::of(uneven, ParamDomain::of(uneven)).has_value());
}

TEST(CurveSizeTest, LinesParabolasAndCircles) {
    const CurveArg l = whole(line(P(1, 2, 3), V(0, 1, 0)));
    EXPECT_EQ(curve_size(l, ParamDomain::of(l)), 0.0);
    // The radius of curvature of y²/(4f) at the apex is 2f.
    const CurveArg par = whole(parabola(P(0, 0, 0), V(0, 0, 1), V(1, 0, 0), 0.75));
    EXPECT_NEAR(curve_size(par, ParamDomain::of(par)), 1.5, 1e-14);
    const CurveArg c = whole(circle(P(1, 1, 1), V(0, 1, 1), 2.5));
    EXPECT_NEAR(curve_size(c, ParamDomain::of(c)), 5.0, 1e-14);
    const CurveArg seg = trimmed(line(P(0, 0, 0), V(1, 0, 0)), -1.0, 3.0);
    EXPECT_NEAR(curve_size(seg, ParamDomain::of(seg)), 4.0, 1e-14);
}

}  // namespace
}  // namespace tavrilon::itest
