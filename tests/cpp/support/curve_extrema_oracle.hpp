#pragma once
// Oracles for a space curve's point queries, usable with any curve that
// serves eval_point, eval_derivative and extrema: every reported extremum is a
// stationary point of the distance whose reported distance is the true one,
// the nearest one is no farther than the best of a dense sampling, and the
// derivatives match central differences of the points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"

namespace tavrilon::testing_support {

// `lo`, `hi`: the parameter range sampled for the brute-force minimum; it must
// hold the nearest point of the curve to `p`.
template <class Curve>
::testing::AssertionResult extrema_are_sound(const Curve& curve, Point3D p, double lo, double hi, double tol = 1e-9) {
    const std::vector<CurveProjection> list = curve.extrema(p, Tolerance{});
    if (list.empty()) return ::testing::AssertionFailure() << "no extrema";
    for (const CurveProjection& e : list) {
        const Vector3D d = curve.eval_point(e.parameter) - p;
        const Vector3D t = curve.eval_derivative(e.parameter, 1);
        const double dist = magnitude(d);
        if (std::fabs(dist - e.distance) > tol * (1.0 + dist) && !(e.distance == 0.0 && dist <= 1e-7)) {
            return ::testing::AssertionFailure()
                   << "distance " << e.distance << " at " << e.parameter << ", true " << dist;
        }
        if (std::fabs(dot(d, t)) > tol * (1.0 + dist) * (1.0 + magnitude(t))) {
            return ::testing::AssertionFailure() << "not stationary at " << e.parameter << ": slope " << dot(d, t);
        }
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (list[i].distance < list[i - 1].distance) return ::testing::AssertionFailure() << "not ascending";
    }
    double best = INFINITY;
    const int n = 20000;
    for (int i = 0; i <= n; ++i) {
        const double s = lo + (hi - lo) * i / n;
        best = std::min(best, distance(curve.eval_point(s), p));
    }
    if (list.front().distance > best + tol * (1.0 + best)) {
        return ::testing::AssertionFailure() << "nearest " << list.front().distance << " but sampling finds " << best;
    }
    return ::testing::AssertionSuccess();
}

// First and second derivatives against central differences of eval_point.
template <class Curve>
::testing::AssertionResult derivatives_match_differences(const Curve& curve, double t, double tol = 1e-6) {
    const double h = 1e-4 * (1.0 + std::fabs(t));
    const Point3D a = curve.eval_point(t - h);
    const Point3D b = curve.eval_point(t + h);
    const Point3D c = curve.eval_point(t);
    const Vector3D d1 = (b - a) * (1.0 / (2.0 * h));
    const Vector3D d2 = ((b - c) - (c - a)) * (1.0 / (h * h));
    const Vector3D e1 = curve.eval_derivative(t, 1);
    const Vector3D e2 = curve.eval_derivative(t, 2);
    const double s1 = 1.0 + magnitude(e1);
    const double s2 = 1.0 + magnitude(e2);
    if (magnitude(d1 - e1) > tol * s1) return ::testing::AssertionFailure() << "first derivative at " << t;
    if (magnitude(d2 - e2) > 1e3 * tol * s2) return ::testing::AssertionFailure() << "second derivative at " << t;
    return ::testing::AssertionSuccess();
}

}  // namespace tavrilon::testing_support
