/*
 * Tests a surface's projection and derivatives against its own eval_point, which both checks take
 * as the truth, so an error in eval_point itself has to be caught elsewhere. The templates accept
 * any type with project_point, eval_point and eval_derivative. Each returns an assertion result
 * that describes the first mismatch, for use inside EXPECT_TRUE or ASSERT_TRUE.
 */
#pragma once
// Oracles for an analytic surface's point queries: the projection's distance
// is the true distance to the reported foot, no sample of a dense grid over
// the given parameter box is nearer, and the first and second partial
// derivatives match central differences of the points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"

namespace tavrilon::testing_support {

// The grid test is one-sided. A sample can never be nearer than the true nearest point, so a
// coarse grid does not fail a correct projection, but it can miss a slightly wrong one.
template <class S>
::testing::AssertionResult projection_is_nearest(const S& s, Point3D p, double u0, double u1, double v0, double v1,
                                                 double tol = 1e-9) {
    const SurfaceProjection r = s.project_point(p, Tolerance{});
    const double dist = distance(s.eval_point(r.u, r.v), p);
    // A reported distance of exactly 0 is also accepted when the foot is within 1e-7: with a true
    // distance of 5e-8 the first condition alone would fail at the default tolerance.
    if (std::fabs(dist - r.distance) > tol * (1.0 + dist) && !(r.distance == 0.0 && dist <= 1e-7)) {
        return ::testing::AssertionFailure()
               << "distance " << r.distance << " at (" << r.u << ", " << r.v << "), true " << dist;
    }
    // Both ends of each range are included, giving 301 by 301 samples.
    double best = INFINITY;
    const int n = 300;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double u = u0 + (u1 - u0) * i / n;
            const double v = v0 + (v1 - v0) * j / n;
            best = std::min(best, distance(s.eval_point(u, v), p));
        }
    }
    if (r.distance > best + tol * (1.0 + best)) {
        return ::testing::AssertionFailure() << "projection at distance " << r.distance << ", a sample at " << best;
    }
    return ::testing::AssertionSuccess();
}

// The surface must be evaluable up to 1e-4 beyond (u, v) in each direction.
template <class S>
::testing::AssertionResult partials_match_differences(const S& s, double u, double v, double tol = 1e-6) {
    const double h = 1e-4;
    const auto p = [&](double a, double b) { return s.eval_point(a, b); };
    const Vector3D su = (p(u + h, v) - p(u - h, v)) * (0.5 / h);
    const Vector3D sv = (p(u, v + h) - p(u, v - h)) * (0.5 / h);
    // Grouped as a difference of two point differences, so no points have to be added or scaled.
    const Vector3D suu = ((p(u + h, v) - p(u, v)) - (p(u, v) - p(u - h, v))) * (1.0 / (h * h));
    const Vector3D svv = ((p(u, v + h) - p(u, v)) - (p(u, v) - p(u, v - h))) * (1.0 / (h * h));
    // The corners are 2h apart in both directions, hence the division by 4h².
    const Vector3D suv = ((p(u + h, v + h) - p(u + h, v - h)) - (p(u - h, v + h) - p(u - h, v - h))) * (0.25 / (h * h));
    // Second differences divide by h² = 1e-8, which turns a rounding error of 1e-16 into 1e-8, so
    // their tolerance is a thousand times wider.
    const struct {
        const char* name;
        Vector3D want;
        Vector3D got;
        double tol;
    } rows[] = {{"S_u", su, s.eval_derivative(u, v, 1, 0), tol},
                {"S_v", sv, s.eval_derivative(u, v, 0, 1), tol},
                {"S_uu", suu, s.eval_derivative(u, v, 2, 0), 1e3 * tol},
                {"S_uv", suv, s.eval_derivative(u, v, 1, 1), 1e3 * tol},
                {"S_vv", svv, s.eval_derivative(u, v, 0, 2), 1e3 * tol}};
    for (const auto& r : rows) {
        if (magnitude(r.want - r.got) > r.tol * (1.0 + magnitude(r.got))) {
            return ::testing::AssertionFailure() << r.name << " at (" << u << ", " << v << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tavrilon::testing_support
