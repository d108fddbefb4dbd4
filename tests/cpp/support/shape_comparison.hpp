#pragma once
// Dense shape comparison: two curves (or two surfaces) are the same shape when
// they give the same points, within a tolerance, at many parameters: an even
// grid over the domain, jittered samples, and every break of either shape's
// knots. Made for checking edits (knot insertion and removal, degree
// elevation, splitting) that must not move the curve or surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

#include "test_support.hpp"
#include "values/domain.hpp"
#include "values/point.hpp"

namespace tavrilon::testing_support {

template <class C>
concept SampledCurve = requires(const C& c, double u) {
    { c.eval_point(u) } -> std::convertible_to<Point3D>;
};

template <class S>
concept SampledSurface = requires(const S& s, double u, double v) {
    { s.eval_point(u, v) } -> std::convertible_to<Point3D>;
};

// The knots of a shape that carries a knot vector, none otherwise.
template <class C>
std::vector<double> shape_breaks(const C& c) {
    if constexpr (requires { c.knot_vector().breaks(); }) {
        return c.knot_vector().breaks();
    } else {
        return {};
    }
}

// `samples` + 1 even steps over [start, end], as many jittered ones, the
// extra parameters that fall inside, and both ends.
inline std::vector<double> dense_parameters(double start, double end, int samples,
                                            const std::vector<double>& extra = {}) {
    std::vector<double> us;
    Random rng(20240611);
    for (int i = 0; i <= samples; ++i) us.push_back(start + (end - start) * i / samples);
    for (int i = 0; i < samples; ++i) us.push_back(rng.uniform(start, end));
    for (double e : extra) {
        if (start <= e && e <= end) us.push_back(e);
    }
    std::sort(us.begin(), us.end());
    return us;
}

// The curves a and b agree within `tol` at dense parameters of [start, end].
template <SampledCurve A, SampledCurve B>
::testing::AssertionResult same_shape(const A& a, const B& b, double start, double end, double tol, int samples = 500) {
    std::vector<double> extra = shape_breaks(a);
    const std::vector<double> more = shape_breaks(b);
    extra.insert(extra.end(), more.begin(), more.end());
    double worst = 0.0;
    double worst_u = start;
    for (double u : dense_parameters(start, end, samples, extra)) {
        const double d = distance(a.eval_point(u), b.eval_point(u));
        if (!(d <= worst)) {
            worst = d;
            worst_u = u;
        }
    }
    if (worst <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the curves differ by " << worst << " > " << tol << " at u = " << worst_u
                                         << ": " << a.eval_point(worst_u) << " against " << b.eval_point(worst_u);
}

// The same over the domain of a, when it carries bounds().
template <SampledCurve A, SampledCurve B>
::testing::AssertionResult same_shape(const A& a, const B& b, double tol, int samples = 500) {
    const auto [start, end] = a.bounds();
    return same_shape(a, b, start, end, tol, samples);
}

// The surfaces a and b agree within `tol` on a dense grid of [u0, u1] x
// [v0, v1] (`samples` steps each way, breaks included when the shapes carry
// u and v knot vectors as u_knot_vector() and v_knot_vector()).
template <SampledSurface A, SampledSurface B>
::testing::AssertionResult same_surface_shape(const A& a, const B& b, Domain u_range, Domain v_range, double tol,
                                              int samples = 40) {
    std::vector<double> u_extra;
    std::vector<double> v_extra;
    const auto add = [&](const auto& s) {
        if constexpr (requires {
                          s.u_knot_vector().breaks();
                          s.v_knot_vector().breaks();
                      }) {
            const std::vector<double> bu = s.u_knot_vector().breaks();
            const std::vector<double> bv = s.v_knot_vector().breaks();
            u_extra.insert(u_extra.end(), bu.begin(), bu.end());
            v_extra.insert(v_extra.end(), bv.begin(), bv.end());
        }
    };
    add(a);
    add(b);
    const std::vector<double> us = dense_parameters(u_range.start, u_range.end, samples, u_extra);
    const std::vector<double> vs = dense_parameters(v_range.start, v_range.end, samples, v_extra);
    double worst = 0.0;
    std::pair<double, double> at{u_range.start, v_range.start};
    for (double u : us) {
        for (double v : vs) {
            const double d = distance(a.eval_point(u, v), b.eval_point(u, v));
            if (!(d <= worst)) {
                worst = d;
                at = {u, v};
            }
        }
    }
    if (worst <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the surfaces differ by " << worst << " > " << tol << " at (u, v) = ("
                                         << at.first << ", " << at.second << ")";
}

}  // namespace tavrilon::testing_support
