#pragma once
// Guaranteed bounds over a Bezier patch net, from the convex hull property of
// nets with positive weights: boxes around the point and the partial
// derivatives of the patch, intervals around the gradient and Hessian of half
// the squared distance to a point, and a lower bound of that distance.
// Derivatives are taken in the net's own parameters, both running over [0, 1].

#include <array>
#include <cstddef>
#include <span>

#include "values/bounding_box_3d.hpp"
#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

// A closed interval.
struct Interval {
    double lo = 0.0;
    double hi = 0.0;
    friend bool operator==(const Interval&, const Interval&) = default;
};

// min_ignoring_nan and max_ignoring_nan written so that they compile to a
// minimum or maximum instruction and a select, without branches: the same
// result whenever either argument is a number.
constexpr double lower_ignoring_nan(double a, double b) noexcept {
    const double t = a < b ? a : b;
    return b != b ? a : t;
}
constexpr double upper_ignoring_nan(double a, double b) noexcept {
    const double t = a > b ? a : b;
    return b != b ? a : t;
}

// Interval arithmetic; products take the NaN-ignoring minimum and maximum of
// the four end products.
constexpr Interval operator+(Interval a, Interval b) noexcept { return {a.lo + b.lo, a.hi + b.hi}; }
constexpr Interval operator-(Interval a, Interval b) noexcept { return {a.lo - b.hi, a.hi - b.lo}; }
constexpr Interval operator*(Interval a, Interval b) noexcept {
    const double p0 = a.lo * b.lo;
    const double p1 = a.lo * b.hi;
    const double p2 = a.hi * b.lo;
    const double p3 = a.hi * b.hi;
    // No product is NaN when their sum is not: then the plain minimum and
    // maximum are the NaN-ignoring ones.
    const double sum = (p0 + p1) + (p2 + p3);
    if (sum == sum) {
        const double l01 = p0 < p1 ? p0 : p1;
        const double l23 = p2 < p3 ? p2 : p3;
        const double h01 = p0 > p1 ? p0 : p1;
        const double h23 = p2 > p3 ? p2 : p3;
        return {l01 < l23 ? l01 : l23, h01 > h23 ? h01 : h23};
    }
    return {lower_ignoring_nan(lower_ignoring_nan(p0, p1), lower_ignoring_nan(p2, p3)),
            upper_ignoring_nan(upper_ignoring_nan(p0, p1), upper_ignoring_nan(p2, p3))};
}
// Bounds of x² for x in a, and the largest |x|.
Interval square_bound(Interval a) noexcept;
double magnitude_bound(Interval a) noexcept;

// x, y and z.
using IntervalBox = std::array<Interval, 3>;

struct DerivativeBounds {
    IntervalBox s;
    IntervalBox su;
    IntervalBox sv;
    IntervalBox suu;
    IntervalBox suv;
    IntervalBox svv;
};

// Bounds of f = ½|S - P|²: its gradient (g_u, g_v) and Hessian, and upper
// bounds of |S_u|² and |S_v|².
struct DistanceBounds {
    Interval g_u;
    Interval g_v;
    Interval h_uu;
    Interval h_uv;
    Interval h_vv;
    double su_max_sq = 0.0;
    double sv_max_sq = 0.0;
};

// `points` are the net's control points as Cartesian points (net_points). With
// `second` false the second-derivative boxes are [0, 0] and carry no meaning.
DerivativeBounds derivative_bounds(std::span<const double> net, std::span<const Point3D> points, std::size_t rows,
                                   std::size_t cols, std::size_t coords, bool second) noexcept;

// With `second` false only g_u, g_v and the two maxima carry meaning.
DistanceBounds distance_bounds(std::span<const double> net, std::span<const Point3D> points, std::size_t rows,
                               std::size_t cols, std::size_t coords, Point3D point, bool second) noexcept;

// A lower bound of the distance from `point` to the patch, in two parts: the
// distance to the axis-aligned box of the control points, and the whole bound
// given that part, the larger of it and the distance to a box oriented along
// the net (never below it, so a caller may test the first part first).
double axis_distance_bound(std::span<const Point3D> points, Point3D point) noexcept;
// A lower bound of the axis-aligned part from the box of the control points
// (point_box), taken once for any query point: equal to it where the numbers
// are finite.
double box_distance_bound(const BoundingBox3D& box, Point3D point) noexcept;
// The box of the control points; NaN coordinates enter neither bound, and an
// axis without a number stays empty (+inf below, -inf above).
BoundingBox3D point_box(std::span<const Point3D> points) noexcept;
double oriented_distance_bound(std::span<const Point3D> points, std::size_t rows, std::size_t cols, Point3D point,
                               double axis_bound) noexcept;

}  // namespace tavrilon
