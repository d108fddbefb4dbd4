// The point with first and second derivatives of a curve argument, against
// closed forms: a circle, a quadratic B-spline (one Bezier piece), and the
// basis of a trimmed curve beyond its trim.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {
namespace {

CurveArg whole(Curve3D c) { return CurveArg(std::move(c)); }
CurveArg trimmed(Curve3D c, double first, double last) {
    return CurveArg(TrimmedCurve3D::make(std::move(c), first, last).value());
}
// A quadratic Bezier on [0, 1] as a B-spline.
BSplineCurve3D quadratic(std::vector<Point3D> poles) {
    return BSplineCurve3D::make(2, std::move(poles), {0.0, 1.0}, {3, 3}, false).value();
}

TEST(CurveJetTest, MatchesClosedFormsOfACircleAndAQuadratic) {
    // Radius 2 about (1, -1, 3) in the xy plane.
    const CurveArg c = whole(circle(P(1, -1, 3), V(0, 0, 1), 2.0));
    // (t, k(t − a)(t − b), 0) with k = 3, a = 0.2, b = 0.9 as one Bezier piece.
    const double k = 3.0;
    const double a = 0.2;
    const double b = 0.9;
    const CurveArg q = whole(
        quadratic({P(0, k * a * b, 0), P(0.5, k * (a * b - (a + b) / 2), 0), P(1, k * (1 - a) * (1 - b), 0)}));
    for (const double t : {0.0, 0.125, 0.5, 0.77, 1.0}) {
        const double u = t * kTwoPi;
        const CurveJet jc = c.derivatives(u, 2);
        EXPECT_TRUE(near(jc.point, P(1 + 2 * std::cos(u), -1 + 2 * std::sin(u), 3), 1e-14)) << t;
        EXPECT_TRUE(near(jc.first, V(-2 * std::sin(u), 2 * std::cos(u), 0), 1e-14)) << t;
        EXPECT_TRUE(near(jc.second, V(-2 * std::cos(u), -2 * std::sin(u), 0), 1e-14)) << t;

        const CurveJet jq = q.derivatives(t, 2);
        EXPECT_TRUE(near(jq.point, P(t, k * (t - a) * (t - b), 0), 1e-14)) << t;
        EXPECT_TRUE(near(jq.first, V(1, k * (2 * t - a - b), 0), 1e-13)) << t;
        EXPECT_TRUE(near(jq.second, V(0, 2 * k, 0), 1e-12)) << t;

        // The point and tangent alone: the same, no second derivative.
        for (const auto& [curve, jet, param] : {std::tuple{&c, jc, u}, std::tuple{&q, jq, t}}) {
            const CurveJet pt = curve->derivatives(param, 1);
            EXPECT_TRUE(near(pt.point, jet.point, 1e-15));
            EXPECT_TRUE(near(pt.first, jet.first, 1e-15));
            EXPECT_TRUE(near(pt.second, Vector3D{}, 0.0));
        }
    }
}

// A trimmed curve is evaluated on its basis curve, also outside the trim.
TEST(CurveJetTest, TrimmedCurvesEvaluateTheirBasisBeyondTheTrim) {
    const CurveArg arc = trimmed(circle(P(0, 0, 0), V(0, 0, 1), 1.0), 0.0, 1.0);
    const CurveJet j = arc.derivatives(2.5, 2);
    EXPECT_TRUE(near(j.point, P(std::cos(2.5), std::sin(2.5), 0), 1e-15));
    EXPECT_TRUE(near(j.second, V(-std::cos(2.5), -std::sin(2.5), 0), 1e-15));

    const CurveArg piece = trimmed(quadratic({P(0, 0, 0), P(1, 2, 0), P(2, 0, 0)}), 0.25, 0.5);
    const CurveJet jp = piece.derivatives(0.75, 2);
    // (2t, 4t(1 − t), 0)
    EXPECT_TRUE(near(jp.point, P(1.5, 0.75, 0), 1e-15));
    EXPECT_TRUE(near(jp.first, V(2, -2, 0), 1e-14));
    EXPECT_TRUE(near(jp.second, V(0, -8, 0), 1e-13));
}

}  // namespace
}  // namespace tavrilon::itest
