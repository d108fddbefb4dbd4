/*
 * Bounds each kind of curve by a few points or extremes found in closed form. Circles and ellipses
 * are solved one coordinate at a time as a shifted cosine, while parabolas and hyperbolas combine
 * their end points with the parameters where a coordinate turns. A B-spline range is walked knot
 * span by knot span and bounded by control points, so its box may be larger than the curve itself.
 * The Curve3D overload of range_box visits the held curve, computes the turning parameters where
 * they are needed and leaves it to box_through to drop those outside the range.
 */
#include "curves/curve_boxes.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <variant>

#include "bspline/extended_knots.hpp"
#include "bspline/span_bezier.hpp"
#include "math/bernstein_restrict.hpp"
#include "values/angles.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

double component(Vector3D v, int k) noexcept { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
double component(Point3D p, int k) noexcept { return k == 0 ? p.x : (k == 1 ? p.y : p.z); }
void set_component(Point3D& p, int k, double value) noexcept { (k == 0 ? p.x : (k == 1 ? p.y : p.z)) = value; }

// Whether the angle lies in [t0, t1], taken modulo a turn from t0.
bool angle_in_range(double theta, double t0, double t1) noexcept {
    // fmod keeps the sign of its first argument, so a negative remainder gets one turn added and d
    // is the forward distance from t0. For theta = 0 and the range [3π/2, 5π/2], fmod gives −3π/2,
    // d becomes π/2, and d + t0 = 2π lies in the range.
    double d = std::fmod(theta - t0, TWO_PI);
    if (d < 0.0) d += TWO_PI;
    return d + t0 <= t1;
}

// The point a·cos t·x + b·sin t·y about the frame origin.
Point3D conic_point(const Frame3D& f, double a, double b, double t) noexcept {
    const SinCos sc = sin_cos(t);
    return f.origin + (a * sc.c) * f.x_direction + (b * sc.s) * f.y_direction;
}

// Coordinate k of O + a cos t x + b sin t y is O_k + e_k cos(t − θ_k).
BoundingBox3D elliptic_box(const Frame3D& f, double a, double b, std::optional<std::pair<double, double>> range) {
    BoundingBox3D box;
    Point3D s;
    Point3D e;
    if (range) {
        s = conic_point(f, a, b, range->first);
        e = conic_point(f, a, b, range->second);
    }
    for (int k = 0; k < 3; ++k) {
        const double ax = a * component(f.x_direction, k);
        const double by = b * component(f.y_direction, k);
        // Amplitude e_k and phase θ_k are the length and the angle of the vector (ax, by), from
        // a·cos t + b·sin t as one cosine.
        const double half = std::hypot(ax, by);
        const double o = component(f.origin, k);
        if (!range) {
            set_component(box.min, k, o - half);
            set_component(box.max, k, o + half);
            continue;
        }
        const double theta = std::atan2(by, ax);
        const double t0 = range->first;
        const double t1 = range->second;
        const double sk = component(s, k);
        const double ek = component(e, k);
        // The cosine peaks at theta and is lowest half a turn later; if the arc misses such an
        // angle, that extreme lies at an end. For a unit circle in the xy plane over [π/4, 3π/4],
        // y peaks at π/2 and gets max 1, while 3π/2 is outside, so min is the ends' 0.707.
        set_component(box.max, k, angle_in_range(theta, t0, t1) ? o + half : max_ignoring_nan(sk, ek));
        set_component(box.min, k, angle_in_range(theta + PI, t0, t1) ? o - half : min_ignoring_nan(sk, ek));
    }
    return box;
}

Point3D parabola_point(const Parabola3D& c, double t) noexcept {
    const Frame3D& f = c.frame();
    return f.origin + ((t * t) / (4.0 * c.focal())) * f.x_direction + t * f.y_direction;
}

Point3D hyperbola_point(const Hyperbola3D& c, double t) noexcept {
    const Frame3D& f = c.frame();
    return f.origin + (c.major_radius() * std::cosh(t)) * f.x_direction +
           (c.minor_radius() * std::sinh(t)) * f.y_direction;
}

template <class PointAt>
BoundingBox3D through(PointAt&& point_at, const std::array<double, 3>& candidates, double t0, double t1) {
    BoundingBox3D box = BoundingBox3D::from_corners(point_at(t0), point_at(t1));
    for (double c : candidates) {
        // NaN and infinite candidates fail these strict comparisons, so callers can divide by a
        // zero direction component without testing for it first.
        if (t0 < c && c < t1) box = box.including(point_at(c));
    }
    return box;
}

// ---- B-spline ranges -------------------------------------------------------

}  // namespace

BoundingBox3D circle_box(const Circle3D& circle, std::optional<std::pair<double, double>> range) {
    return elliptic_box(circle.frame(), circle.radius(), circle.radius(), range);
}

BoundingBox3D ellipse_box(const Ellipse3D& ellipse, std::optional<std::pair<double, double>> range) {
    return elliptic_box(ellipse.frame(), ellipse.major_radius(), ellipse.minor_radius(), range);
}

BoundingBox3D box_through(const Parabola3D& parabola, const std::array<double, 3>& candidates, double t0, double t1) {
    return through([&](double t) { return parabola_point(parabola, t); }, candidates, t0, t1);
}

BoundingBox3D box_through(const Hyperbola3D& hyperbola, const std::array<double, 3>& candidates, double t0, double t1) {
    return through([&](double t) { return hyperbola_point(hyperbola, t); }, candidates, t0, t1);
}

std::optional<BoundingBox3D> bounding_box(const BSplineCurve3D& curve) {
    return BoundingBox3D::of_points(curve.poles());
}

BoundingBox3D bounding_box(const Circle3D& circle) { return circle_box(circle); }
BoundingBox3D bounding_box(const Ellipse3D& ellipse) { return ellipse_box(ellipse); }

BoundingBox3D range_box(const BSplineCurve3D& curve, double first, double last) {
    const Point3D start = curve.eval_point(first);
    // Seeding with the start point gives the early returns below a valid box, which is also the
    // result when the range overlaps no span.
    BoundingBox3D box{start, start};
    const KnotVector& kv = curve.knot_vector();
    const std::size_t n = kv.pole_count();
    const std::size_t p = kv.degree();
    const std::span<const double> flat = kv.flat();
    const bool periodic = kv.is_periodic();
    // Protects the index arithmetic below: with too few knots flat.size() − p − 2 would wrap
    // around, and n = 0 would break the reduction modulo n.
    if (n == 0 || flat.size() < (periodic ? n + 1 : 2 * p + 2)) return box;
    const Domain domain = kv.domain();
    const double a = domain.start;
    const double period = domain.end - domain.start;

    std::int64_t k_first = 0;
    std::int64_t k_last = 0;
    if (periodic) {
        // Period k runs from a + k·period to a + (k + 1)·period. With a = 0, period 4 and the
        // range [3, 9], k goes from 0 to 2.
        k_first = saturated_floor((first - a) / period);
        k_last = saturated_floor((last - a) / period);
        if (k_last < k_first) return box;
    }
    // Spans by the index of their first knot: every non-empty span of the
    // domain, each ending at its break.
    const std::size_t lo = periodic ? 0 : p;
    // For the clamped knots 0 0 0 1 1 1 with p = 2, lo and hi are both 2, the single span from 0
    // to 1.
    std::size_t hi = periodic ? n - 1 : flat.size() - p - 2;
    if (hi > flat.size() - 2) hi = flat.size() - 2;

    // d is the start of the current span and takes over the previous span's h, so neighbours share
    // the same double and rounding opens no gap at a knot or a period seam.
    double d = periodic ? a + static_cast<double>(k_first) * period : a;
    std::optional<std::size_t> first_full;
    std::size_t last_full = 0;
    // Fixed storage avoids an allocation; the p + 1 points of a span must fit in BEZIER_CAPACITY.
    std::array<HomogeneousPoint, BEZIER_CAPACITY> bez;
    const std::span<const double> weights = curve.weights() ? *curve.weights() : std::span<const double>{};
    for (std::int64_t k = k_first;; ++k) {
        for (std::size_t s = lo; s <= hi; ++s) {
            if (!(flat[s] < flat[s + 1])) continue;
            const double h = periodic ? flat[s + 1] + static_cast<double>(k) * period : flat[s + 1];
            const double pe = min_ignoring_nan(h, last);
            const double qe = max_ignoring_nan(d, first);
            if (pe > qe) {
                // Exact comparison is enough, since an end that was not clipped is still the very
                // double d or h.
                if (qe != d || pe != h) {
                    span_bezier_points(kv, curve.poles(), weights, s, bez.data());
                    const double width = h - d;
                    const std::span<HomogeneousPoint> piece(bez.data(), p + 1);
                    // The covered part becomes fractions of the span: the range [3, 10] on the
                    // span [2, 4] gives 0.5 and 1. The cut is made on homogeneous points, so the
                    // division by the weight must come after it.
                    bernstein::restrict<4>(piece, (qe - d) / width, (pe - d) / width);
                    for (const HomogeneousPoint& q : piece) {
                        const double r = q[3];
                        box = box.including({q[0] / r, q[1] / r, q[2] / r});
                    }
                } else {
                    const std::size_t pole = kv.first_pole(s);
                    // Neighbouring spans share poles, so only the starts of the first and last
                    // runs are kept here and the poles are added after the loop.
                    if (!first_full) first_full = pole;
                    last_full = pole;
                }
            }
            d = h;
        }
        // Testing after the pass runs the non-periodic case exactly once and never increments k
        // beyond k_last, even if that is the largest integer.
        if (k == k_last) break;
    }
    if (first_full) {
        const std::size_t i = *first_full;
        // Counts cyclically from the first run to the end of the last. With n = 8, p = 3, i = 6
        // and last_full = 1 it is 3 + 4 = 7: poles 6, 7, 0, 1, 2, 3 and 4.
        const std::size_t reach = (n + last_full - i) % n + p + 1;
        const std::size_t m = reach < n ? reach : n;
        for (std::size_t j = 0; j < m; ++j) box = box.including(curve.poles()[(i + j) % n]);
    }
    return box;
}

BoundingBox3D range_box(const Curve3D& curve, double first, double last) {
    struct Visitor {
        double first;
        double last;
        BoundingBox3D operator()(const Line3D& c) const {
            return BoundingBox3D::from_corners(c.origin() + first * c.direction(), c.origin() + last * c.direction());
        }
        BoundingBox3D operator()(const Circle3D& c) const { return circle_box(c, std::pair{first, last}); }
        BoundingBox3D operator()(const Ellipse3D& c) const { return ellipse_box(c, std::pair{first, last}); }
        BoundingBox3D operator()(const Parabola3D& c) const {
            // Coordinate k is stationary where t/(2 focal)·x_k + y_k = 0.
            const Frame3D& f = c.frame();
            const double g = -2.0 * c.focal();
            // Solved for t this is −2·focal·y_k / x_k; focal 1, x_k = 0.5 and y_k = 0.25 give −1.
            const std::array<double, 3> candidates{(g * f.y_direction.x) / f.x_direction.x,
                                                   (g * f.y_direction.y) / f.x_direction.y,
                                                   (g * f.y_direction.z) / f.x_direction.z};
            return box_through(c, candidates, first, last);
        }
        BoundingBox3D operator()(const Hyperbola3D& c) const {
            // Coordinate k is stationary where tanh t = −(b y_k)/(a x_k).
            const Frame3D& f = c.frame();
            const double a = c.major_radius();
            const double b = c.minor_radius();
            const auto atanh_of = [&](double yk, double xk) {
                const double q = (b * (-yk)) / (a * xk);
                // This is atanh q through log1p: q = 0.5 gives 0.5·ln 3 ≈ 0.549. For |q| > 1 the
                // coordinate never turns, and the logarithm yields a NaN that is dropped later.
                return 0.5 * std::log1p(2.0 * q / (1.0 - q));
            };
            const std::array<double, 3> candidates{atanh_of(f.y_direction.x, f.x_direction.x),
                                                   atanh_of(f.y_direction.y, f.x_direction.y),
                                                   atanh_of(f.y_direction.z, f.x_direction.z)};
            return box_through(c, candidates, first, last);
        }
        BoundingBox3D operator()(const BSplineCurve3D& c) const { return range_box(c, first, last); }
    };
    return std::visit(Visitor{first, last}, curve.variant());
}

}  // namespace tavrilon
