#pragma once
// Vector2D and Vector3D: plain displacement records with the library's fixed
// summation orders.

#include <cmath>
#include <optional>

#include "fp.hpp"

namespace tavrilon {

struct Vector2D {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Vector2D&, const Vector2D&) = default;
};

struct Vector3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Vector3D&, const Vector3D&) = default;
};

constexpr Vector2D operator+(Vector2D a, Vector2D b) noexcept { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2D operator-(Vector2D a, Vector2D b) noexcept { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2D operator-(Vector2D a) noexcept { return {-a.x, -a.y}; }
constexpr Vector2D operator*(Vector2D a, double s) noexcept { return {a.x * s, a.y * s}; }
constexpr Vector2D operator*(double s, Vector2D a) noexcept { return {s * a.x, s * a.y}; }

constexpr Vector3D operator+(Vector3D a, Vector3D b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3D operator-(Vector3D a, Vector3D b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3D operator-(Vector3D a) noexcept { return {-a.x, -a.y, -a.z}; }
constexpr Vector3D operator*(Vector3D a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3D operator*(double s, Vector3D a) noexcept { return {s * a.x, s * a.y, s * a.z}; }

constexpr double dot(Vector2D a, Vector2D b) noexcept { return a.x * b.x + a.y * b.y; }
constexpr double dot(Vector3D a, Vector3D b) noexcept { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

constexpr Vector3D cross(Vector3D a, Vector3D b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double squared_magnitude(Vector2D v) noexcept { return v.x * v.x + v.y * v.y; }
constexpr double squared_magnitude(Vector3D v) noexcept { return (v.x * v.x + v.y * v.y) + v.z * v.z; }

// Plain square root of the squared length, no rescaling: components beyond about
// 1.34e154 give +inf.
inline double magnitude(Vector2D v) noexcept { return std::sqrt(squared_magnitude(v)); }
inline double magnitude(Vector3D v) noexcept { return std::sqrt(squared_magnitude(v)); }

// The magnitude by the plain formula, except that a finite vector whose squared
// length overflows is measured after dividing by its largest |component|, so
// its finite length is not reported as +inf.
double magnitude_without_overflow(Vector3D v) noexcept;

// The magnitude of a finite vector at any scale: where the squared length
// overflows or falls below the normal range (components under about 1e-154,
// whose squares lose their bits or read as 0), it is measured after dividing
// by the largest |component|. Where a gap decides between "coincident" and
// "apart", a tiny gap must not read as 0.
double magnitude_at_any_scale(Vector2D v) noexcept;
double magnitude_at_any_scale(Vector3D v) noexcept;

// Zero-vector rule: squared length at most 2^-1022.
constexpr bool is_zero(Vector2D v) noexcept { return squared_magnitude(v) <= MIN_NORMAL; }
constexpr bool is_zero(Vector3D v) noexcept { return squared_magnitude(v) <= MIN_NORMAL; }

// The unit vector along v, or nothing when v is zero by the zero-vector rule.
// Each component is divided by the square root of the squared length. When that
// squared length overflows although the components are finite, v is first
// divided by its largest |component|, so huge directions still give a unit
// vector; every other input keeps the plain formula bit for bit.
std::optional<Vector2D> normalized(Vector2D v) noexcept;
std::optional<Vector3D> normalized(Vector3D v) noexcept;

}  // namespace tavrilon
