// Arc length of B-spline curves: each span in Bezier form, its speed integrated
// over the Bezier parameter with a share of the error budget proportional to
// the span's parameter width.

#include <array>
#include <cmath>
#include <string>

#include "bspline/span_bezier.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "math/quadrature.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

// The speed at t and the size of the terms it comes from. Far from the origin,
// or on a piece much shorter than its coordinates, the speed is a small
// difference of large homogeneous values, and its rounding error is set by
// those values (and, where w is a small difference of large weights, by 1/w),
// not by the speed itself.
IntegrandSample speed_sample(std::span<const HomogeneousPoint> points, double t) {
    const std::size_t count = points.size();
    if (count < 2 || count > LARGE_BASIS) {
        throw InternalFailure("bezier_speed: " + std::to_string(count) + " control points");
    }
    // De Casteljau down to the last two points, the first level read straight
    // from the control points.
    std::array<HomogeneousPoint, LARGE_BASIS> q;
    if (count == 2) {
        q[0] = points[0];
        q[1] = points[1];
    } else {
        for (std::size_t i = 0; i + 1 < count; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = (points[i + 1][c] - points[i][c]) * t + points[i][c];
        }
    }
    for (std::size_t level = count - 1; level > 2; --level) {
        for (std::size_t i = 0; i + 1 < level; ++i) {
            for (std::size_t c = 0; c < 4; ++c) q[i][c] = (q[i + 1][c] - q[i][c]) * t + q[i][c];
        }
    }
    const double p = static_cast<double>(count - 1);
    std::array<double, 3> a;
    std::array<double, 3> da;
    for (std::size_t c = 0; c < 3; ++c) {
        a[c] = q[0][c] + t * (q[1][c] - q[0][c]);
        da[c] = p * (q[1][c] - q[0][c]);
    }
    const double w = q[0][3] + t * (q[1][3] - q[0][3]);
    const double dw = p * (q[1][3] - q[0][3]);
    const Vector3D v{da[0] * w - a[0] * dw, da[1] * w - a[1] * dw, da[2] * w - a[2] * dw};
    const double speed = magnitude(v) / (w * w);

    // The positions (and through w', the weights) meet in a difference of
    // terms of the size of Q0 and Q1; a small w carries the error of its own
    // difference of weights, doubled by the square.
    double q_size = 0.0;
    for (std::size_t c = 0; c < 3; ++c) q_size += std::abs(q[0][c]) + std::abs(q[1][c]);
    const double w_size = std::abs(q[0][3]) + std::abs(q[1][3]);
    const double aw = std::abs(w);
    const double terms = ((p * q_size + 2.0 * speed * aw) * (aw + w_size)) / (w * w);
    return {speed, terms};
}

}  // namespace

double bezier_speed(std::span<const HomogeneousPoint> points, double t) { return speed_sample(points, t).value; }

double BSplineCurve3D::length(double max_error) const {
    const Domain domain = bounds();
    const double width = domain.end - domain.start;
    const std::vector<double> breaks = basis_.breaks();
    const std::vector<std::size_t> starts = basis_.span_starts();
    const std::size_t count = degree() + 1;
    std::array<HomogeneousPoint, LARGE_BASIS> bez;
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        const double b0 = breaks[i];
        const double b1 = breaks[i + 1];
        span_bezier_at(basis_, starts[i], poles(), weight_span(), bez, (b0 + b1) * 0.5);
        const double tau = ((b1 - b0) * max_error) / width;
        const std::span<const HomogeneousPoint> piece(bez.data(), count);
        total += integrate_from([&](double t) { return speed_sample(piece, t); }, 0, 0.0, 1.0, tau);
    }
    return total;
}

}  // namespace tavrilon
