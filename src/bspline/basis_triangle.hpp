#pragma once
// The Cox-de Boor triangle of basis values, written once for every evaluator.
// Lane-generic: T is double or platform::F64x2 (two parameters side by side,
// each lane doing exactly the scalar operations, so a pair of results equals
// the two single results bit for bit). The degree is a std::size_t or a
// std::integral_constant, with which every loop unrolls into the closed form.
//
// Each denominator is turned into its reciprocal first and then multiplied
// by, so every path (scalar, paired, unrolled, run-time degree) gives the same
// bits.

#include <array>
#include <cstddef>
#include <type_traits>

#include "values/platform.hpp"

namespace tavrilon::basis_detail {

// One stage of the triangle, raising the degree j - 1 values in n[0 .. j - 1]
// to degree j in place; f[r] receives n[r] / (denominator r). left[i] and
// right[i] are u - (knot i to the left) and (knot i to the right) - u.
template <class Diffs, class Values>
inline void triangle_stage(std::size_t j, const Diffs& left, const Diffs& right, Values& n, Values& f) noexcept {
    f[0] = n[0] * (1.0 / (right[1] + left[j]));
    auto saved = left[j] * f[0];
    n[0] = right[1] * f[0];
    for (std::size_t r = 1; r < j; ++r) {
        f[r] = n[r] * (1.0 / (right[r + 1] + left[j - r]));
        n[r] = saved + right[r + 1] * f[r];
        saved = left[j - r] * f[r];
    }
    n[j] = saved;
}

// The triangle up to the given degree, starting from n[0] = 1.
template <class Degree, class Diffs, class Values>
inline void triangle(Degree degree, const Diffs& left, const Diffs& right, Values& n) noexcept {
    Values f;
    n[0] = platform::in_lanes<std::remove_cvref_t<decltype(n[0])>>(1.0);
    const std::size_t p = degree;
    for (std::size_t j = 1; j <= p; ++j) triangle_stage(j, left, right, n, f);
}

// The knot differences around a span at u, for degree P: knot(j) gives the
// knot j places after the span's first (knot(0), knot(-1), ... to the left).
template <std::size_t P, class T, class Knot>
inline void span_differences(T u, const Knot& knot, std::array<T, P + 1>& left, std::array<T, P + 1>& right) noexcept {
    for (std::size_t j = 1; j <= P; ++j) {
        left[j] = u - knot(1 - static_cast<std::ptrdiff_t>(j));
        right[j] = knot(static_cast<std::ptrdiff_t>(j)) - u;
    }
}

// The P + 1 non-zero basis values of degree P at u on one span (knots as in
// span_differences), with the degree fixed at compile time.
template <std::size_t P, class T, class Knot>
inline std::array<T, P + 1> fixed_basis(T u, const Knot& knot) noexcept {
    std::array<T, P + 1> left{};
    std::array<T, P + 1> right{};
    span_differences<P>(u, knot, left, right);
    std::array<T, P + 1> n;
    triangle(std::integral_constant<std::size_t, P>{}, left, right, n);
    return n;
}

}  // namespace tavrilon::basis_detail
