#include "intersect/numeric/bezier_families.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "bspline/de_casteljau.hpp"
#include "math/binomials.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

constexpr std::size_t MOST_DEGREE = 5;
// A circular arc is told only where its radius is at most this many times
// its chord (arcs of a sixty-fourth of a radian or more).
constexpr double WIDEST_ARC = 64.0;

constexpr auto C = binomial_table<MOST_DEGREE + 1>();

// An axis: a point on it and its unit direction (zero: the point alone).
struct Axis {
    Point3D at;
    Vector3D unit;
};

// The Cartesian points and weights of a piece whose weights are positive and
// points finite, of degree 1 to MOST_DEGREE.
struct Poles {
    std::size_t degree = 0;
    std::array<Point3D, MOST_DEGREE + 1> p;
    std::array<double, MOST_DEGREE + 1> w;
    double reach = 0.0;

    static std::optional<Poles> of(const Bezier& piece) noexcept {
        if (piece.degree == 0 || piece.degree > MOST_DEGREE) return std::nullopt;
        Poles out;
        out.degree = piece.degree;
        for (std::size_t i = 0; i <= piece.degree; ++i) {
            out.w[i] = piece.h[i][3];
            out.p[i] = de_casteljau::cartesian(piece.h[i]);
            if (!(out.w[i] > 0.0) || !is_finite(out.p[i])) return std::nullopt;
            out.reach = std::max(out.reach, reach_of(out.p[i]));
        }
        return out;
    }
};

// The ranges over a piece of its distance from an axis and of its height
// along it, and the size of its points' offsets from the axis point: the
// squared distance is a convex combination of the ratios of the Bernstein
// coefficients of w²·|offset|² and of w², the height one of the control
// points' heights.
struct Level {
    double radius_lo;
    double radius_hi;
    double height_lo;
    double height_hi;
    double size;
};

Level level_about(const Poles& x, const Axis& axis) noexcept {
    const std::size_t n = x.degree;
    std::array<Vector3D, MOST_DEGREE + 1> perp;
    Level out{INFINITY, -INFINITY, INFINITY, -INFINITY, 0.0};
    for (std::size_t i = 0; i <= n; ++i) {
        const Vector3D q = x.p[i] - axis.at;
        const double h = dot(q, axis.unit);
        perp[i] = q - h * axis.unit;
        out.height_lo = std::min(out.height_lo, h);
        out.height_hi = std::max(out.height_hi, h);
        out.size = std::max(out.size, magnitude(q));
    }
    for (std::size_t k = 0; k <= 2 * n; ++k) {
        double num = 0.0;
        double den = 0.0;
        for (std::size_t i = k > n ? k - n : 0; i <= std::min(k, n); ++i) {
            const std::size_t j = k - i;
            const double f = C[n][i] * C[n][j] * x.w[i] * x.w[j];
            num += f * dot(perp[i], perp[j]);
            den += f;
        }
        const double r2 = std::max(num / den, 0.0);
        out.radius_lo = std::min(out.radius_lo, r2);
        out.radius_hi = std::max(out.radius_hi, r2);
    }
    out.radius_lo = std::sqrt(out.radius_lo);
    out.radius_hi = std::sqrt(out.radius_hi);
    return out;
}

// Whether a level keeps its radius, and with `height` its height, within
// what doubles resolve of points reaching `reach`.
bool level(const Level& l, double reach, bool height) noexcept {
    const double within = rounding_of(reach, l.size);
    return l.radius_hi - l.radius_lo <= within && (!height || l.height_hi - l.height_lo <= within);
}

// The axis of the circle through a rational quadratic piece's ends tangent
// to its first leg, which the piece lies on if it lies on any.
std::optional<Axis> tangent_circle_axis(const Poles& x) noexcept {
    if (x.degree != 2) return std::nullopt;
    const Vector3D first = x.p[1] - x.p[0];
    const Vector3D chord = x.p[2] - x.p[0];
    const Vector3D normal = cross(first, x.p[2] - x.p[1]);
    const double n = magnitude(normal);
    if (!(n > 0.0) || !is_finite(n)) return std::nullopt;
    const Vector3D unit = (1.0 / n) * normal;
    const Vector3D inward = cross(unit, first);
    const double along = dot(inward, chord);
    if (!(along > 0.0)) return std::nullopt;
    // An arc of a wide circle, or a nearly straight piece, leaves its
    // centre too far to tell its radius from its points' rounding.
    // `inward` is as long as the first leg: the centre lies `step` of it in.
    const double step = 0.5 * squared_magnitude(chord) / along;
    if (!(step * magnitude(first) <= WIDEST_ARC * magnitude(chord))) return std::nullopt;
    const Point3D centre = x.p[0] + step * inward;
    if (!is_finite(centre)) return std::nullopt;
    return Axis{centre, unit};
}

// Whether a piece keeps to the circle about `axis` (its weights those of the arc).
bool on_circle(const Poles& x, const Axis& axis) noexcept { return level(level_about(x, axis), x.reach, true); }

// The axis of the circle a rational quadratic piece lies on, when it does.
std::optional<Axis> circle_axis(const Poles& x) noexcept {
    const std::optional<Axis> axis = tangent_circle_axis(x);
    if (!axis || !on_circle(x, *axis)) return std::nullopt;
    return axis;
}

// Whether x, a circular arc, keeps one distance from the whole line or
// circle of y: it lies on a circle about that line or about the axis of that
// circle. Only a circle keeps one distance from a line or a circle's axis;
// any other piece that seems to is nearly straight and nearly parallel to
// it, along a slope too slight for its points' rounding to show.
bool keeps_distance(const Poles& x, const Poles& y) noexcept {
    if (x.degree != 2 || (y.degree != 1 && y.degree != 2) || !circle_axis(x)) return false;
    const double reach = std::max(x.reach, y.reach);
    if (y.degree == 1) {
        const Vector3D along = y.p[1] - y.p[0];
        const double length = magnitude(along);
        if (!(length > 0.0)) return false;
        return level(level_about(x, {y.p[0], (1.0 / length) * along}), reach, false);
    }
    const std::optional<Axis> axis = circle_axis(y);
    return axis && level(level_about(x, *axis), reach, true);
}

}  // namespace

bool keeps_distance_from(const Bezier& piece, Point3D p) noexcept {
    if (piece.degree != 2) return false;
    const std::optional<Poles> x = Poles::of(piece);
    if (!x || !is_finite(p) || !circle_axis(*x)) return false;
    // No direction: every offset is whole, every height zero.
    return level(level_about(*x, {p, Vector3D{0.0, 0.0, 0.0}}), std::max(x->reach, reach_of(p)), false);
}

bool beyond_centre(const Bezier& arc, const BoundingBox3D& arc_box, const BoundingBox3D& other) noexcept {
    // Boxes that meet share a point z, where (z − o)·(z − o) is not below zero.
    if (arc.degree != 2 || !(arc_box.gap(other) > 0.0)) return false;
    const std::optional<Poles> x = Poles::of(arc);
    // The bound first, the piece's keeping to the circle (dearer) last.
    const std::optional<Axis> axis = x ? tangent_circle_axis(*x) : std::nullopt;
    if (!axis) return false;
    const Point3D o = axis->at;
    // The largest of (p − o)·(q − o) over the two boxes, coordinate by coordinate.
    const auto most = [](double p_lo, double p_hi, double q_lo, double q_hi) {
        return std::max({p_lo * q_lo, p_lo * q_hi, p_hi * q_lo, p_hi * q_hi});
    };
    const double top = most(arc_box.min.x - o.x, arc_box.max.x - o.x, other.min.x - o.x, other.max.x - o.x) +
                       most(arc_box.min.y - o.y, arc_box.max.y - o.y, other.min.y - o.y, other.max.y - o.y) +
                       most(arc_box.min.z - o.z, arc_box.max.z - o.z, other.min.z - o.z, other.max.z - o.z);
    const double reach = std::max({x->reach, other.largest_magnitude(), reach_of(o)});
    // The offsets round by about rounding_of(reach), the centre too, and their
    // lengths are at most twice the reach.
    return top < -4.0 * rounding_of(reach, 0.0) * reach && on_circle(*x, *axis);
}

bool one_distance_pair(const Bezier& a, const Bezier& b) noexcept {
    // One of them must be a circular arc, a rational quadratic.
    if (a.degree != 2 && b.degree != 2) return false;
    const std::optional<Poles> pa = Poles::of(a);
    const std::optional<Poles> pb = pa ? Poles::of(b) : std::nullopt;
    if (!pa || !pb) return false;
    return keeps_distance(*pa, *pb) || keeps_distance(*pb, *pa);
}

}  // namespace tavrilon
