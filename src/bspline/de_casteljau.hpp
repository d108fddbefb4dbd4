#pragma once
// De Casteljau's algorithm on homogeneous Bezier control points, one level at
// a time: every point moves toward its successor, q + (q' - q)·t. Subdivision,
// point evaluation and the derivatives of Bezier pieces are built on it.
//
// The degree is a std::size_t or a std::integral_constant, with which every
// loop unrolls; both give the same operations in the same order, so the same
// bits.

#include <array>
#include <cstddef>
#include <type_traits>

#include "bspline/homogeneous.hpp"
#include "values/point.hpp"

namespace tavrilon::de_casteljau {

// One level over q[0 .. count]: q[i] = q[i] + (q[i + 1] - q[i])·t for i < count.
// Lane-generic: the coordinates and t are double or platform::F64x2 (two
// parameters side by side, each lane doing exactly the scalar operations).
// A point is any std::array of coordinates (a HomogeneousPoint, or one
// coordinate alone).
template <class Points, class T>
inline void level(Points& q, std::size_t count, T t) noexcept {
    constexpr std::size_t K = std::tuple_size_v<std::remove_cvref_t<decltype(q[0])>>;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < K; ++c) q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * t;
    }
}

// The point of q[0 .. p] at t, q overwritten (lane-generic as level).
template <class Degree, class Points, class T>
inline auto value(Points& q, Degree degree, T t) noexcept {
    const std::size_t p = degree;
    for (std::size_t count = p; count > 0; --count) level(q, count, t);
    return q[0];
}

// The point of q[0 .. p] at t and its derivatives per unit of t up to `order`
// (at most 2; the others are left as they are), q overwritten: the levels down
// to three points (two for a line), their differences, then the last levels.
//
//   first  = p·(q1 - q0)                      on the last two points
//   second = p·(p - 1)·((q2 - q1) - (q1 - q0)) on the last three (zero for p = 1)
template <class Degree, class Points>
inline void jet(Points& q, Degree degree, double t, unsigned order, HomogeneousPoint& point, HomogeneousPoint& first,
                HomogeneousPoint& second) noexcept {
    const std::size_t p = degree;
    const double dp = static_cast<double>(p);
    for (std::size_t count = p; count > 2; --count) level(q, count, t);
    if (p >= 2) {
        if (order >= 2) {
            const double scale = dp * (dp - 1.0);
            for (std::size_t c = 0; c < 4; ++c) second[c] = ((q[2][c] - q[1][c]) - (q[1][c] - q[0][c])) * scale;
        }
        level(q, 2, t);
    } else if (order >= 2) {
        second = HomogeneousPoint{};
    }
    if (order >= 1) {
        for (std::size_t c = 0; c < 4; ++c) first[c] = (q[1][c] - q[0][c]) * dp;
    }
    level(q, 1, t);
    point = q[0];
}

// Subdivision of q[0 .. p] at t (q overwritten) into the control points of
// the part before t, left[0 .. p], and of the part after, right[0 .. p].
template <class Degree, class Points, class Out>
inline void split(Points& q, Degree degree, double t, Out& left, Out& right) noexcept {
    const std::size_t p = degree;
    left[0] = q[0];
    right[p] = q[p];
    for (std::size_t j = 1; j <= p; ++j) {
        level(q, p + 1 - j, t);
        left[j] = q[0];
        right[p - j] = q[p - j];
    }
}

// The Cartesian point of a homogeneous one, each coordinate divided by w.
inline Point3D cartesian(const HomogeneousPoint& h) noexcept { return {h[0] / h[3], h[1] / h[3], h[2] / h[3]}; }

}  // namespace tavrilon::de_casteljau
