#pragma once
// BoundingBox3D: a closed axis-aligned box, the one box type of the kernel.
//
// The value operations (from_corners, of_points, including, union_with,
// enlarged) take every minimum and maximum ignoring NaN, so a corner
// coordinate is NaN only when every point that went into it was NaN on that
// axis. The in-line lane operations after them serve the searches' hot paths
// (box trees, subdivision searches): one minimum or maximum an axis, each
// named after its rule for NaN.

#include <cmath>
#include <optional>
#include <span>

#include "values/fp.hpp"
#include "values/point.hpp"

namespace tavrilon {

struct BoundingBox3D {
    Point3D min;
    Point3D max;

    // The box with corners a and b given in any order.
    static BoundingBox3D from_corners(Point3D a, Point3D b) noexcept;
    // The degenerate box at the first point grown through the others as
    // including() grows it; nothing for an empty sequence. In line, with the
    // corners held apart: B-spline boxes take it over every pole.
    static std::optional<BoundingBox3D> of_points(std::span<const Point3D> points) noexcept {
        if (points.empty()) return std::nullopt;
        Point3D lo = points.front();
        Point3D hi = lo;
        for (const Point3D& p : points.subspan(1)) {
            lo = {min_ignoring_nan(lo.x, p.x), min_ignoring_nan(lo.y, p.y), min_ignoring_nan(lo.z, p.z)};
            hi = {max_ignoring_nan(hi.x, p.x), max_ignoring_nan(hi.y, p.y), max_ignoring_nan(hi.z, p.z)};
        }
        return BoundingBox3D{lo, hi};
    }

    // Grown to p, ignoring NaN on either side (p's coordinate on a tie).
    constexpr BoundingBox3D including(Point3D p) const noexcept {
        BoundingBox3D box;
        box.min.x = min_ignoring_nan(min.x, p.x);
        box.max.x = max_ignoring_nan(max.x, p.x);
        box.min.y = min_ignoring_nan(min.y, p.y);
        box.max.y = max_ignoring_nan(max.y, p.y);
        box.min.z = min_ignoring_nan(min.z, p.z);
        box.max.z = max_ignoring_nan(max.z, p.z);
        return box;
    }
    // Grown through the other box's two corners.
    BoundingBox3D union_with(const BoundingBox3D& other) const noexcept;
    Point3D center() const noexcept { return min + (max - min) * 0.5; }
    // In line: the searches take the length of many node diagonals.
    constexpr Vector3D diagonal() const noexcept { return max - min; }
    // Corner k of the eight (0 to 7): bit 0 of k takes max.x over min.x,
    // bit 1 max.y, bit 2 max.z.
    constexpr Point3D corner(int k) const noexcept {
        return {(k & 1) ? max.x : min.x, (k & 2) ? max.y : min.y, (k & 4) ? max.z : min.z};
    }
    bool encloses(Point3D p) const noexcept;
    bool overlaps(const BoundingBox3D& other) const noexcept;
    // Grown by d on every side; an axis that a negative d would turn inside out
    // collapses to the midpoint of its original ends.
    BoundingBox3D enlarged(double d) const noexcept;

    // The box that holds nothing, +inf below and -inf above: adding a point
    // to it gives that point's box.
    static constexpr BoundingBox3D empty() noexcept {
        constexpr double inf = INFINITY;
        return {{inf, inf, inf}, {-inf, -inf, -inf}};
    }
    // The degenerate box at p.
    static constexpr BoundingBox3D at(Point3D p) noexcept { return {p, p}; }

    // Grown in place to p where p lies strictly outside, else kept: one
    // minimum and one maximum instruction an axis. A NaN coordinate of p
    // never enters; a NaN bound stays NaN.
    constexpr void add_else_keep(Point3D p) noexcept {
        min = {p.x < min.x ? p.x : min.x, p.y < min.y ? p.y : min.y, p.z < min.z ? p.z : min.z};
        max = {p.x > max.x ? p.x : max.x, p.y > max.y ? p.y : max.y, p.z > max.z ? p.z : max.z};
    }
    // Grown in place to the other box's bounds by the same rule.
    constexpr void merge_else_keep(const BoundingBox3D& other) noexcept {
        min = {other.min.x < min.x ? other.min.x : min.x, other.min.y < min.y ? other.min.y : min.y,
               other.min.z < min.z ? other.min.z : min.z};
        max = {other.max.x > max.x ? other.max.x : max.x, other.max.y > max.y ? other.max.y : max.y,
               other.max.z > max.z ? other.max.z : max.z};
    }
    // The union bound by bound, ignoring NaN: a NaN bound gives way to the
    // other box's, and on a tie the other box's bound is taken.
    constexpr BoundingBox3D merged_ignoring_nan(const BoundingBox3D& other) const noexcept {
        return {{min_ignoring_nan(min.x, other.min.x), min_ignoring_nan(min.y, other.min.y),
                 min_ignoring_nan(min.z, other.min.z)},
                {max_ignoring_nan(max.x, other.max.x), max_ignoring_nan(max.y, other.max.y),
                 max_ignoring_nan(max.z, other.max.z)}};
    }

    // The box both hold, bound by bound: the larger minimum and the smaller
    // maximum, ignoring NaN (a NaN bound gives way to the other box's, and on
    // a tie the other box's bound is taken); inside out on an axis where the
    // boxes do not meet.
    constexpr BoundingBox3D overlap_ignoring_nan(const BoundingBox3D& other) const noexcept {
        return {{max_ignoring_nan(min.x, other.min.x), max_ignoring_nan(min.y, other.min.y),
                 max_ignoring_nan(min.z, other.min.z)},
                {min_ignoring_nan(max.x, other.max.x), min_ignoring_nan(max.y, other.max.y),
                 min_ignoring_nan(max.z, other.max.z)}};
    }

    // Distance from p: zero inside; a NaN coordinate of p or of the box adds
    // nothing on its axis (a NaN bound falls back to the other one).
    double distance_ignoring_nan(Point3D p) const noexcept {
        const auto axis = [](double x, double lo, double hi) {
            const double d = max_ignoring_nan(lo - x, x - hi);
            return d > 0.0 ? d : 0.0;  // inside, or NaN: nothing on this axis
        };
        const double dx = axis(p.x, min.x, max.x);
        const double dy = axis(p.y, min.y, max.y);
        const double dz = axis(p.z, min.z, max.z);
        return std::sqrt((dx * dx + dy * dy) + dz * dz);
    }
    // A lower bound of the distance between the two boxes, 0 when they
    // overlap. For boxes without NaN bounds: a NaN difference on an axis adds
    // the gap on the other side when it is the second, else nothing.
    double gap(const BoundingBox3D& other) const noexcept {
        double s = 0.0;
        const auto add = [&s](double below, double above) {
            const double g = below < above ? above : below;
            if (g > 0.0) s += g * g;
        };
        add(min.x - other.max.x, other.min.x - max.x);
        add(min.y - other.max.y, other.min.y - max.y);
        add(min.z - other.max.z, other.min.z - max.z);
        // Overlapping boxes, the common case where it is asked, need no root.
        return s == 0.0 ? 0.0 : std::sqrt(s);
    }
    // The largest |coordinate| of the corners ignoring NaN, NaN when all are.
    double largest_coordinate() const noexcept {
        return max_ignoring_nan(tavrilon::largest_coordinate(min), tavrilon::largest_coordinate(max));
    }
    // The same, but 0 when all are NaN.
    double largest_magnitude() const noexcept {
        double m = 0.0;
        for (const double c : {min.x, min.y, min.z, max.x, max.y, max.z}) m = max_ignoring_nan(m, std::abs(c));
        return m;
    }

    friend bool operator==(const BoundingBox3D&, const BoundingBox3D&) = default;
};

}  // namespace tavrilon
