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

// Straightness is judged over the domain only, relative to the size of the
// points: a polyline is straight over one leg, a line far from the origin or
// at a tiny scale is straight, a bow of a millionth of the length is not.
TEST(StraightTest, JudgesOnlyTheDomainAndScalesWithTheCurve) {
    const BSplineCurve3D corner = bspline(1, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}, {0, 0, 1, 2, 2});
    const CurveArg first_leg = trimmed(corner, 0.0, 0.5);
    EXPECT_TRUE(Straight::of(first_leg, ParamDomain::of(first_leg)).has_value());
    const CurveArg both_legs = trimmed(corner, 0.0, 1.5);
    EXPECT_FALSE(Straight::of(both_legs, ParamDomain::of(both_legs)).has_value());
    // The same leg as a half-open range of a line: straight from its finite end.
    const CurveArg l = whole(line(P(4, 0, 0), V(0, 0, 2)));
    for (const ParamDomain& d :
         {ParamDomain::range(2.0, testing_support::kInf), ParamDomain::range(-testing_support::kInf, -3.0)}) {
        const std::optional<Straight> s = Straight::of(l, d);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->base, d.base());
        EXPECT_TRUE(near(s->origin, l.eval_point(d.base()), 1e-15));
    }

    for (const double scale : {1e-9, 1.0, 1e8}) {
        const auto Q = [scale](double x, double y, double z) { return P(scale * x, scale * y, scale * z); };
        const CurveArg small = whole(bspline(1, {Q(0, 0, 0), Q(1, 2, 2)}, {0, 0, 1, 1}));
        EXPECT_TRUE(Straight::of(small, ParamDomain::of(small)).has_value()) << scale;
        // A quadratic whose middle pole leaves the chord by 1e-6 of its length.
        const CurveArg bowed = whole(bspline(2, {Q(0, 0, 0), Q(0.5, 1e-6, 0), Q(1, 0, 0)}, {0, 0, 0, 1, 1, 1}));
        EXPECT_FALSE(Straight::of(bowed, ParamDomain::of(bowed)).has_value()) << scale;
    }
    // Far from the origin, where the points carry rounding errors of their size.
    const Point3D far{3e8, -2e8, 1e8};
    const CurveArg shifted = whole(bspline(1, {far, far + V(1, 2, 2)}, {0, 0, 1, 1}));
    EXPECT_TRUE(Straight::of(shifted, ParamDomain::of(shifted)).has_value());
    const CurveArg far_line = whole(line(far, V(0.1, 0.7, -0.3)));
    EXPECT_TRUE(Straight::of(far_line, ParamDomain::of(far_line)).has_value());

    // No velocity at the base: nothing, even though every point is on a line.
    const CurveArg still = whole(bspline(2, {P(1, 1, 1), P(1, 1, 1), P(2, 1, 1)}, {0, 0, 0, 1, 1, 1}));
    EXPECT_FALSE(Straight::of(still, ParamDomain::of(still)).has_value());
    // A periodic domain is never straight.
    EXPECT_FALSE(Straight::of(l, ParamDomain::periodic(0.0, 1.0)).has_value());
}

}  // namespace
}  // namespace tavrilon::itest
