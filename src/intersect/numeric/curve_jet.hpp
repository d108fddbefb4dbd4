#pragma once
// The point of a curve argument with its first and second derivatives at one
// parameter, in one evaluation for a B-spline.

#include "curves/curve_arg.hpp"

namespace tavrilon {

// The curve (a trimmed curve's basis) at t, with no range test.
inline CurveJet curve_jet(const CurveArg& curve, double t) {
    const Curve3D& c = curve.curve();
    if (const BSplineCurve3D* b = c.get_if<BSplineCurve3D>()) {
        const CurveJet d = b->derivatives(t, 2);
        return {d.point, d.first, d.second};
    }
    return {c.eval_point(t), c.eval_derivative(t, 1), c.eval_derivative(t, 2)};
}

// The point and the first derivative.
inline CurveJet curve_point_tangent(const CurveArg& curve, double t) {
    const Curve3D& c = curve.curve();
    if (const BSplineCurve3D* b = c.get_if<BSplineCurve3D>()) {
        const CurveJet d = b->derivatives(t, 1);
        return {d.point, d.first, Vector3D{}};
    }
    return {c.eval_point(t), c.eval_derivative(t, 1), Vector3D{}};
}

}  // namespace tavrilon
