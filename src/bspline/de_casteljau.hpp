#pragma once
// De Casteljau's algorithm on homogeneous Bezier control points, one level at
// a time: every point moves toward its successor, q + (q' - q)·t. Subdivision,
// point evaluation and the derivatives of Bezier pieces are built on it.
//
// The degree is a std::size_t or a std::integral_constant, with which every
// loop is written out at compile time (degree_loop.hpp), whatever the
// optimisation level; both give the same operations in the same order, so
// the same bits.

#include <array>
#include <cstddef>
#include <type_traits>

#include "bspline/degree_loop.hpp"
#include "bspline/homogeneous.hpp"
#include "values/platform.hpp"
#include "values/point.hpp"

namespace tavrilon::de_casteljau {

// One level over q[0 .. count]: q[i] = q[i] + (q[i + 1] - q[i])·t for i < count.
// Lane-generic: the coordinates and t are double or platform::F64x2 (two
// parameters side by side, each lane doing exactly the scalar operations).
// A point is any std::array of coordinates (a HomogeneousPoint, or one
// coordinate alone). `count` is a std::size_t or a std::integral_constant.
template <class Count, class Points, class T>
TAVRILON_FORCE_INLINE void level(Points& q, Count count, T t) noexcept {
    constexpr std::size_t K = std::tuple_size_v<std::remove_cvref_t<decltype(q[0])>>;
    // count_plus<0>: a run-time count of any integer type as a std::size_t.
    basis::repeat(basis::count_plus<0>(count), [&](auto i) TAVRILON_LAMBDA_INLINE {
        basis::repeat(std::integral_constant<std::size_t, K>{},
                      [&](auto c) TAVRILON_LAMBDA_INLINE { q[i][c] = q[i][c] + (q[i + 1][c] - q[i][c]) * t; });
    });
}

// level(q, count, t) for count = p, p - 1, ..., down to `last` (at least 1),
// each count a constant when the degree is one.
template <std::size_t Last, class Degree, class Points, class T>
TAVRILON_FORCE_INLINE void levels_down_to(Points& q, Degree degree, T t) noexcept {
    if constexpr (basis::is_constant_count<Degree>) {
        if constexpr (Degree::value >= Last) {
            basis::repeat(std::integral_constant<std::size_t, Degree::value + 1 - Last>{},
                          [&](auto i) TAVRILON_LAMBDA_INLINE {
                              level(q, std::integral_constant<std::size_t, Degree::value - decltype(i)::value>{}, t);
                          });
        }
    } else {
        for (std::size_t count = degree; count >= Last && count > 0; --count) level(q, count, t);
    }
}

// The point of q[0 .. p] at t, q overwritten (lane-generic as level).
template <class Degree, class Points, class T>
TAVRILON_FORCE_INLINE auto value(Points& q, Degree degree, T t) noexcept {
    levels_down_to<1>(q, degree, t);
    return q[0];
}

// The point of q[0 .. p] at t and its derivatives per unit of t up to `order`
// (at most 2; the others are left as they are), q overwritten: the levels down
// to three points (two for a line), their differences, then the last levels.
//
//   first  = p·(q1 - q0)                      on the last two points
//   second = p·(p - 1)·((q2 - q1) - (q1 - q0)) on the last three (zero for p = 1)
// The points are homogeneous ones, or Cartesian coordinates alone (any
// std::array of coordinates, as for level).
template <class Degree, class Points, class Point>
TAVRILON_FORCE_INLINE void jet(Points& q, Degree degree, double t, unsigned order, Point& point, Point& first,
                               Point& second) noexcept {
    constexpr std::size_t K = std::tuple_size_v<Point>;
    const std::size_t p = degree;
    const double dp = static_cast<double>(p);
    levels_down_to<3>(q, degree, t);
    if (p >= 2) {
        if (order >= 2) {
            const double scale = dp * (dp - 1.0);
            for (std::size_t c = 0; c < K; ++c) second[c] = ((q[2][c] - q[1][c]) - (q[1][c] - q[0][c])) * scale;
        }
        level(q, std::integral_constant<std::size_t, 2>{}, t);
    } else if (order >= 2) {
        second = Point{};
    }
    if (order >= 1) {
        for (std::size_t c = 0; c < K; ++c) first[c] = (q[1][c] - q[0][c]) * dp;
    }
    level(q, std::integral_constant<std::size_t, 1>{}, t);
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
