#include "intersect/numeric/search_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "surfaces/surface_boxes.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

constexpr double MARGIN = 0.125;
// The margin of a hyperbola's window, in hyperbolic angle.
constexpr double ANGLE_MARGIN = 0.125;

// A polynomial in τ of degree at most 4, lowest coefficient first.
using Poly = std::array<double, 5>;

Poly times(const Poly& a, const Poly& b) noexcept {
    Poly out{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; i + j < out.size(); ++j) out[i + j] += a[i] * b[j];
    }
    return out;
}

Poly plus(const Poly& a, const Poly& b, double fb) noexcept {
    Poly out = a;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += fb * b[i];
    return out;
}

// The polynomials of the composition below and the same composed from the
// absolute values of every input and factor: a bound on the size of the
// terms each coefficient sums, from which its rounding error follows.
struct Bounded {
    Poly value{};
    Poly size{};
};

Bounded times(const Bounded& a, const Bounded& b) noexcept { return {times(a.value, b.value), times(a.size, b.size)}; }
Bounded plus(const Bounded& a, const Bounded& b, double fb) noexcept {
    return {plus(a.value, b.value, fb), plus(a.size, b.size, std::abs(fb))};
}
Bounded constant(double c) noexcept { return {Poly{c}, Poly{std::abs(c)}}; }

// The coefficients lost in their own rounding (within SUMMED_ULPS of the
// terms they sum) set to zero: a leading coefficient that cancels to rounding
// would put every root bound out of reach.
Poly cleaned(const Bounded& p) noexcept {
    Poly out = p.value;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (std::abs(out[i]) <= ulps(SUMMED_ULPS, p.size[i])) out[i] = 0.0;
    }
    return out;
}

// The degree of c: the index of its last nonzero coefficient (0 when none is).
std::size_t degree_of(const Poly& c) noexcept {
    std::size_t n = c.size() - 1;
    while (n > 0 && c[n] == 0.0) --n;
    return n;
}

// Fujiwara's bound on the moduli of the roots: 2·max |c[n−k] / c[n]|^(1/k)
// over k = 1 .. n, the last term halved inside; nothing when every
// coefficient above the constant one is zero (no root, or the polynomial is
// zero).
std::optional<double> root_bound(const Poly& c) noexcept {
    const std::size_t n = degree_of(c);
    if (n == 0) return std::nullopt;
    double bound = 0.0;
    for (std::size_t k = 1; k <= n; ++k) {
        double q = std::abs(c[n - k] / c[n]);
        if (k == n) q *= 0.5;
        bound = std::max(bound, std::pow(q, 1.0 / static_cast<double>(k)));
    }
    return 2.0 * bound;
}

Poly derivative(const Poly& c) noexcept {
    Poly out{};
    for (std::size_t i = 1; i < c.size(); ++i) out[i - 1] = static_cast<double>(i) * c[i];
    return out;
}

// The coefficients of c up to its degree in reverse order: the polynomial
// whose roots are the reciprocals of c's.
Poly reversed(const Poly& c) noexcept {
    const std::size_t degree = degree_of(c);
    Poly out{};
    for (std::size_t i = 0; i <= degree; ++i) out[i] = c[degree - i];
    return out;
}

// [lo, hi] widened by its margin; nothing unless both ends are finite.
std::optional<Bounds1D> widened(double lo, double hi, double extra) noexcept {
    const double m = MARGIN * (hi - lo) + extra;
    const Bounds1D w{lo - m, hi + m};
    if (!is_finite(w.lo) || !is_finite(w.hi) || !(w.lo < w.hi)) return std::nullopt;
    return w;
}

// The box's corners in a frame: the ranges of their x and y coordinates.
struct LocalRanges {
    double x_lo;
    double x_hi;
    double y_lo;
    double y_hi;
};

LocalRanges local_ranges(const BoundingBox3D& box, const Frame3D& frame) noexcept {
    LocalRanges r{INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (int k = 0; k < 8; ++k) {
        const Vector3D d = box.corner(k) - frame.origin;
        const double x = dot(d, frame.x_direction);
        const double y = dot(d, frame.y_direction);
        r.x_lo = std::min(r.x_lo, x);
        r.x_hi = std::max(r.x_hi, x);
        r.y_lo = std::min(r.y_lo, y);
        r.y_hi = std::max(r.y_hi, y);
    }
    return r;
}

// The coordinates of a curve in a frame as polynomials in τ with its weight W
// (the homogeneous form): τ = t and W = 1 for a line and a parabola, τ = e^t
// and W = τ for a hyperbola (a·cosh t = a·(τ² + 1) / (2τ)).
struct CurvePolys {
    Bounded x{};
    Bounded y{};
    Bounded z{};
    Bounded w{};
};

std::optional<CurvePolys> curve_polys(const Curve3D& curve, const Frame3D& frame) noexcept {
    const auto in_frame = [&](Vector3D v) {
        return std::array<double, 3>{dot(v, frame.x_direction), dot(v, frame.y_direction), dot(v, frame.z_direction)};
    };
    CurvePolys p;
    const auto set = [&](std::size_t power, Vector3D v) {
        const std::array<double, 3> l = in_frame(v);
        p.x.value[power] += l[0];
        p.y.value[power] += l[1];
        p.z.value[power] += l[2];
        p.x.size[power] += std::abs(l[0]);
        p.y.size[power] += std::abs(l[1]);
        p.z.size[power] += std::abs(l[2]);
    };
    if (const Line3D* l = curve.get_if<Line3D>()) {
        set(0, l->origin() - frame.origin);
        set(1, l->direction());
        p.w = constant(1.0);
        return p;
    }
    if (const Parabola3D* q = curve.get_if<Parabola3D>()) {
        const Frame3D& f = q->frame();
        set(0, f.origin - frame.origin);
        set(1, f.y_direction);
        set(2, (1.0 / (4.0 * q->focal())) * f.x_direction);
        p.w = constant(1.0);
        return p;
    }
    if (const Hyperbola3D* h = curve.get_if<Hyperbola3D>()) {
        const Frame3D& f = h->frame();
        const double a = h->major_radius();
        const double b = h->minor_radius();
        // τ·C = τ·O + a·(τ² + 1)/2·X + b·(τ² − 1)/2·Y.
        set(1, f.origin - frame.origin);
        set(2, (0.5 * a) * f.x_direction + (0.5 * b) * f.y_direction);
        set(0, (0.5 * a) * f.x_direction - (0.5 * b) * f.y_direction);
        p.w.value[1] = 1.0;
        p.w.size[1] = 1.0;
        return p;
    }
    return std::nullopt;
}

// The implicit polynomial of an unbounded analytic surface in its frame,
// homogeneous in (x, y, z, w), composed with the curve; with its degree k in
// the coordinates.
std::optional<std::pair<Poly, std::size_t>> composed(const Surface& surface, const Curve3D& curve) {
    const auto polys = [&](const Frame3D& f) { return curve_polys(curve, f); };
    if (const Plane* s = surface.get_if<Plane>()) {
        const std::optional<CurvePolys> c = polys(s->frame());
        if (!c) return std::nullopt;
        return std::pair{cleaned(c->z), std::size_t{1}};
    }
    if (const Cylinder* s = surface.get_if<Cylinder>()) {
        const std::optional<CurvePolys> c = polys(s->frame());
        if (!c) return std::nullopt;
        const double r = s->radius();
        return std::pair{cleaned(plus(plus(times(c->x, c->x), times(c->y, c->y), 1.0), times(c->w, c->w), -r * r)),
                         std::size_t{2}};
    }
    if (const Cone* s = surface.get_if<Cone>()) {
        const std::optional<CurvePolys> c = polys(s->frame());
        if (!c) return std::nullopt;
        // x² + y² − (r·w + tan α·z)².
        const Bounded radius = plus(plus(Bounded{}, c->w, s->ref_radius()), c->z, std::tan(s->semi_angle()));
        return std::pair{cleaned(plus(plus(times(c->x, c->x), times(c->y, c->y), 1.0), times(radius, radius), -1.0)),
                         std::size_t{2}};
    }
    return std::nullopt;
}

// The widest |τ| at which the polynomial or the one whose roots are its
// stationary points vanishes; nothing when neither has a bounded root.
std::optional<double> roots_within(const Poly& p, const Poly& stationary) noexcept {
    const std::optional<double> a = root_bound(p);
    const std::optional<double> b = root_bound(stationary);
    if (!a && !b) return std::nullopt;
    return std::max(a.value_or(0.0), b.value_or(0.0));
}

}  // namespace

bool unbounded_curve(const Curve3D& curve) noexcept {
    return curve.get_if<Line3D>() != nullptr || curve.get_if<Parabola3D>() != nullptr ||
           curve.get_if<Hyperbola3D>() != nullptr;
}

double window_size(const Curve3D& curve) noexcept {
    if (const Parabola3D* p = curve.get_if<Parabola3D>()) return p->focal();
    if (const Hyperbola3D* h = curve.get_if<Hyperbola3D>()) return std::max(h->major_radius(), h->minor_radius());
    if (const Circle3D* c = curve.get_if<Circle3D>()) return c->radius();
    if (const Ellipse3D* e = curve.get_if<Ellipse3D>()) return e->major_radius();
    return 0.0;
}

Point3D window_reference(const Curve3D& curve) noexcept { return curve.eval_point(0.0); }

std::optional<Bounds1D> window_around_box(const Curve3D& curve, const BoundingBox3D& box) {
    if (!is_finite(box.min) || !is_finite(box.max)) return std::nullopt;
    const double size = magnitude(box.diagonal());
    if (const Line3D* l = curve.get_if<Line3D>()) {
        double lo = INFINITY;
        double hi = -INFINITY;
        for (int k = 0; k < 8; ++k) {
            const double t = l->parameter_of(box.corner(k));
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        // The box's distance from the line keeps the margin positive for a
        // box that projects to a point.
        const Point3D c = box.center();
        const double off = magnitude(c - l->eval_point(l->parameter_of(c)));
        return widened(lo, hi, MARGIN * (size + off));
    }
    if (const Parabola3D* p = curve.get_if<Parabola3D>()) {
        // The feet of q solve s³ + (8f² − 4f·qx)·s − 8f²·qy = 0; with P the
        // largest −(8f² − 4f·qx) (or 0) and R the largest 8f²·|qy| over the
        // box, |s|³ ≤ P·|s| + R, so |s| ≤ max(√(2P), ∛(2R)).
        const double f = p->focal();
        const LocalRanges r = local_ranges(box, p->frame());
        const double big_p = std::max(0.0, 4.0 * f * r.x_hi - 8.0 * f * f);
        const double big_r = 8.0 * f * f * std::max(std::abs(r.y_lo), std::abs(r.y_hi));
        const double s = std::max(std::sqrt(2.0 * big_p), std::cbrt(2.0 * big_r));
        return widened(-s, s, MARGIN * (size + f));
    }
    if (const Hyperbola3D* h = curve.get_if<Hyperbola3D>()) {
        // The feet of q solve (a² + b²)·sinh s·cosh s = a·qx·sinh s + b·qy·cosh s,
        // so (a² + b²)·|sinh s| ≤ a·|qx| + b·|qy|.
        const double a = h->major_radius();
        const double b = h->minor_radius();
        const LocalRanges r = local_ranges(box, h->frame());
        const double qx = std::max(std::abs(r.x_lo), std::abs(r.x_hi));
        const double qy = std::max(std::abs(r.y_lo), std::abs(r.y_hi));
        const double s = std::asinh((a * qx + b * qy) / (a * a + b * b));
        const double m = ANGLE_MARGIN + MARGIN * s;
        if (!is_finite(s)) return std::nullopt;
        return Bounds1D{-s - m, s + m};
    }
    return std::nullopt;
}

std::optional<Bounds1D> window_of_reach(const Curve3D& curve, double reach) {
    if (!is_positive_finite(reach)) return std::nullopt;
    if (curve.get_if<Line3D>() != nullptr) return Bounds1D{-reach, reach};
    if (const Parabola3D* p = curve.get_if<Parabola3D>()) {
        // |P(s) − apex| is at least |s| and at least s² / 4f.
        const double s = std::min(reach, 2.0 * std::sqrt(p->focal() * reach));
        return Bounds1D{-s, s};
    }
    if (const Hyperbola3D* h = curve.get_if<Hyperbola3D>()) {
        // |P(s) − vertex| is at least b·|sinh s| and at least a·(cosh s − 1).
        const double s = std::min(std::asinh(reach / h->minor_radius()), std::acosh(1.0 + reach / h->major_radius()));
        if (!is_finite(s)) return std::nullopt;
        return Bounds1D{-s - ANGLE_MARGIN, s + ANGLE_MARGIN};
    }
    return std::nullopt;
}

namespace {

// The window of an unbounded curve holding every real root of p, the
// composition of a homogeneous polynomial of degree k with the curve, and of
// its derivative (every crossing and every stationary point), no farther than
// the cap; the reach around the curve's reference point when there is no
// bounded root.
std::optional<Bounds1D> window_of_roots(const Curve3D& curve, const Poly& p, std::size_t k, double scale) {
    const bool exponential = curve.get_if<Hyperbola3D>() != nullptr;
    const std::optional<Bounds1D> cap = window_of_reach(curve, WINDOW_REACH_CAP * scale);
    if (!cap) return std::nullopt;
    std::optional<Bounds1D> roots;
    if (!exponential) {
        if (const std::optional<double> b = roots_within(p, derivative(p))) {
            roots = widened(-*b, *b, MARGIN * scale);
        }
    } else {
        // τ = e^t: the roots of P(τ) / τ^k and of its derivative, τ·P′ − k·P,
        // bounded above directly and below through the reversed polynomials.
        const Poly stationary = plus(times(Poly{0.0, 1.0}, derivative(p)), p, -static_cast<double>(k));
        const std::optional<double> hi = roots_within(p, stationary);
        const std::optional<double> lo = roots_within(reversed(p), reversed(stationary));
        if (hi && lo && *hi > 0.0 && *lo > 0.0) {
            const double t_hi = std::log(*hi);
            const double t_lo = -std::log(*lo);
            if (t_lo <= t_hi) roots = Bounds1D{t_lo - ANGLE_MARGIN, t_hi + ANGLE_MARGIN};
        }
    }
    // No bounded root (the curve on the surface, or parallel to it): the
    // reach around the curve's reference point.
    if (!roots) return window_of_reach(curve, WINDOW_REACH * scale);
    const Bounds1D w{std::max(roots->lo, cap->lo), std::min(roots->hi, cap->hi)};
    // Every root beyond the cap: the cap, where nothing is found.
    return w.lo < w.hi ? w : *cap;
}

}  // namespace

std::optional<Bounds1D> window_against_surface(const Curve3D& curve, const Surface& surface, double confusion) {
    if (!unbounded_curve(curve)) return std::nullopt;
    const std::optional<std::pair<Poly, std::size_t>> f = composed(surface, curve);
    const std::optional<SurfacePlacement> place = placement(surface);
    if (!f || !place) return std::nullopt;
    const double scale = std::max(
        {window_size(curve), place->radius, distance(window_reference(curve), place->origin), confusion});
    return window_of_roots(curve, f->first, f->second, scale);
}

std::optional<Bounds1D> window_against_line(const Curve3D& curve, const Line3D& line, double confusion) {
    if (!unbounded_curve(curve) || curve.get_if<Line3D>() != nullptr) return std::nullopt;
    const std::expected<Frame3D, FrameConstructionError> frame = Frame3D::from_z(line.origin(), line.direction());
    if (!frame) return std::nullopt;
    const std::optional<CurvePolys> c = curve_polys(curve, *frame);
    if (!c) return std::nullopt;
    // The squared distance to the line, x² + y² across it.
    const Poly p = cleaned(plus(times(c->x, c->x), times(c->y, c->y), 1.0));
    const Point3D ref = window_reference(curve);
    const double scale = std::max(
        {window_size(curve), distance(ref, line.eval_point(line.parameter_of(ref))), confusion});
    return window_of_roots(curve, p, 2, scale);
}

}  // namespace tavrilon
