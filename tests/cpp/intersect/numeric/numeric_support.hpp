#pragma once
// Shared helpers of the numeric curve–curve and curve–surface tests: curve
// arguments, B-spline makers, the fixed pair of planar cubics that cross five
// times, random B-spline curves, and long waves across the x axis.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect_support.hpp"

namespace tavrilon::itest {

inline CurveArg whole(Curve3D c) { return CurveArg(std::move(c)); }
inline CurveArg trimmed(Curve3D c, double first, double last) {
    return CurveArg(TrimmedCurve3D::make(std::move(c), first, last).value());
}

// A B-spline from a flat knot vector (weights optional).
inline BSplineCurve3D bspline(std::size_t degree, std::vector<Point3D> poles, std::vector<double> flat,
                              std::optional<std::vector<double>> weights = std::nullopt) {
    std::vector<double> knots;
    std::vector<std::uint32_t> mults;
    for (double k : flat) {
        if (!knots.empty() && k == knots.back()) {
            ++mults.back();
        } else {
            knots.push_back(k);
            mults.push_back(1);
        }
    }
    return BSplineCurve3D::make(degree, std::move(poles), std::move(weights), std::move(knots), std::move(mults), false)
        .value();
}

// Clamped uniform knots on [0, 1].
inline std::vector<double> clamped_uniform(std::size_t poles, std::size_t degree) {
    std::vector<double> k(degree + 1, 0.0);
    const std::size_t spans = poles - degree;
    for (std::size_t i = 1; i < spans; ++i) k.push_back(static_cast<double>(i) / static_cast<double>(spans));
    k.insert(k.end(), degree + 1, 1.0);
    return k;
}

// The plane of the crossing pair: s and t directions through the origin.
inline Point3D crossing_plane_point(double s, double t) {
    return {s * 0.8 + t * -0.6, s * 0.36 + t * 0.48, s * 0.48 + t * 0.64};
}

// A gentle rational arc of 8 poles from s = 0 to s = 10.
inline BSplineCurve3D crossing_curve_b() {
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int k = 0; k < 8; ++k) {
        poles.push_back(crossing_plane_point(10.0 * k / 7.0, 0.3 * std::sin(0.7 * k)));
        weights.push_back(1.0 + 0.2 * std::cos(0.9 * k));
    }
    return bspline(3, poles, clamped_uniform(8, 3), weights);
}

// A rational cubic of 15 poles weaving across the arc: it starts at the arc's
// start point and crosses it four more times.
inline BSplineCurve3D crossing_curve_a() {
    const double t[15] = {0.0, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5, 1.5, -1.5, -1.5, -1.5, 1.5, 1.5};
    std::vector<Point3D> poles;
    std::vector<double> weights;
    for (int i = 0; i < 15; ++i) {
        poles.push_back(crossing_plane_point(10.0 * i / 14.0, t[i]));
        weights.push_back(1.0 + 0.25 * std::sin(1.3 * i));
    }
    return bspline(3, poles, clamped_uniform(15, 3), weights);
}

// A random cubic with `count` poles in a box of half-width r (z = 0 when flat).
inline BSplineCurve3D random_cubic(Random& rng, std::size_t count, double r, bool flat) {
    std::vector<Point3D> poles;
    for (std::size_t i = 0; i < count; ++i) {
        poles.push_back({rng.uniform(-r, r), rng.uniform(-r, r), flat ? 0.0 : rng.uniform(-r, r)});
    }
    return bspline(3, poles, clamped_uniform(count, 3));
}

// Every point of `hits` lies on both curves within the confusion distance.
inline double gap_at(const CurveArg& a, double s, const CurveArg& b, double t) {
    return distance(a.eval_point(s), b.eval_point(t));
}

inline BSplineCurve3D random_spline(Random& rng, std::size_t degree, std::size_t poles, bool rational) {
    std::vector<Point3D> pts;
    std::vector<double> weights;
    for (std::size_t i = 0; i < poles; ++i) {
        pts.push_back({rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3)});
        weights.push_back(rng.uniform(0.5, 2.0));
    }
    std::vector<double> flat = clamped_uniform(poles, degree);
    // Uneven inner knots.
    for (std::size_t i = degree + 1; i + degree + 1 < flat.size(); ++i) flat[i] += rng.uniform(-0.2, 0.2) / poles;
    std::sort(flat.begin(), flat.end());
    return bspline(degree, pts, flat, rational ? std::optional(weights) : std::nullopt);
}

// Cubic through n poles (i, amplitude·sin(phase·i), 0).
inline BSplineCurve3D sine_wave(int n, double amplitude, double phase) {
    std::vector<Point3D> poles;
    for (int i = 0; i < n; ++i) poles.push_back({static_cast<double>(i), amplitude * std::sin(phase * i), 0.0});
    return bspline(3, poles, clamped_uniform(static_cast<std::size_t>(n), 3));
}

// Sign changes of y over dense samples of a planar curve, and its ends on
// y = 0.
inline int y_sign_changes(const CurveArg& c, int samples) {
    const auto [lo, hi] = c.bounds();
    int count = (c.eval_point(lo).y == 0.0 ? 1 : 0) + (c.eval_point(hi).y == 0.0 ? 1 : 0);
    double prev = c.eval_point(lo).y;
    for (int i = 1; i <= samples; ++i) {
        const double y = c.eval_point(lo + (hi - lo) * i / samples).y;
        if ((y < 0.0) != (prev < 0.0) && y != 0.0 && prev != 0.0) ++count;
        prev = y;
    }
    return count;
}

}  // namespace tavrilon::itest
