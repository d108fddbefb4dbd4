/*
 * Coordinate aggregates whose operators keep positions and displacements apart: subtracting two
 * points gives a vector, and a point moves by adding or subtracting one. The distances are built
 * on that subtraction. The is_finite overloads extend the scalar bit test to whole points and
 * vectors, so callers can reject bad input before computing with it.
 */
#pragma once
// Point2D and Point3D: positions, with the affine arithmetic between points and
// vectors.

#include <cmath>

#include "fp.hpp"
#include "vector.hpp"

namespace tavrilon {

struct Point2D {
    double x = 0.0;
    double y = 0.0;
    // Exact comparison by coordinate: -0 equals +0, and a point holding a NaN is unequal even to
    // itself.
    friend bool operator==(const Point2D&, const Point2D&) = default;
};

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Point3D&, const Point3D&) = default;
};

constexpr Vector2D operator-(Point2D a, Point2D b) noexcept { return {a.x - b.x, a.y - b.y}; }
constexpr Point2D operator+(Point2D p, Vector2D v) noexcept { return {p.x + v.x, p.y + v.y}; }
constexpr Point2D operator-(Point2D p, Vector2D v) noexcept { return {p.x - v.x, p.y - v.y}; }

constexpr Vector3D operator-(Point3D a, Point3D b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Point3D operator+(Point3D p, Vector3D v) noexcept { return {p.x + v.x, p.y + v.y, p.z + v.z}; }
constexpr Point3D operator-(Point3D p, Vector3D v) noexcept { return {p.x - v.x, p.y - v.y, p.z - v.z}; }

// Magnitude of q - p, same summation order, no rescaling.
inline double distance(Point2D p, Point2D q) noexcept { return magnitude(q - p); }
inline double distance(Point3D p, Point3D q) noexcept { return magnitude(q - p); }

// The largest |coordinate| ignoring NaN; NaN only when all three are.
inline double largest_coordinate(Point3D p) noexcept {
    // Signs are dropped before comparing, so (NaN, -3, 2) gives 3: the inner maximum skips the
    // NaN, the outer keeps 3 over 2.
    return max_ignoring_nan(max_ignoring_nan(std::abs(p.x), std::abs(p.y)), std::abs(p.z));
}

constexpr bool is_finite(Point2D p) noexcept { return is_finite(p.x) && is_finite(p.y); }
constexpr bool is_finite(Point3D p) noexcept { return is_finite(p.x) && is_finite(p.y) && is_finite(p.z); }
constexpr bool is_finite(Vector2D v) noexcept { return is_finite(v.x) && is_finite(v.y); }
constexpr bool is_finite(Vector3D v) noexcept { return is_finite(v.x) && is_finite(v.y) && is_finite(v.z); }

}  // namespace tavrilon
