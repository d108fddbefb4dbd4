#pragma once
// The Cox-de Boor triangle of basis values, written once for every evaluator.
// Lane-generic: T is double or platform::F64x2 (two parameters side by side,
// each lane doing exactly the scalar operations, so a pair of results equals
// the two single results bit for bit). The degree is a std::size_t or a
// std::integral_constant, with which every loop is written out at compile
// time into the closed form.
//
// Each denominator is turned into its reciprocal first and then multiplied
// by, so every path (scalar, paired, unrolled, run-time degree) gives the same
// bits.

#include <array>
#include <cstddef>
#include <type_traits>

#include "bspline/degree_loop.hpp"
#include "values/platform.hpp"

namespace tavrilon::basis {

// One stage of the triangle, raising the degree j - 1 values in n[0 .. j - 1]
// to degree j in place; f[r] receives n[r] / (denominator r). left[i] and
// right[i] are u - (knot i to the left) and (knot i to the right) - u, and
// reciprocal(j, r) gives 1 / (right[r + 1] + left[j - r]). The stage j is a
// std::size_t or a std::integral_constant (degree_loop.hpp).
template <class Stage, class Diffs, class Values, class Reciprocal>
TAVRILON_FORCE_INLINE void triangle_stage(Stage stage, const Diffs& left, const Diffs& right, Values& n, Values& f,
                                          const Reciprocal& reciprocal) noexcept {
    const std::size_t j = stage;
    f[0] = n[0] * reciprocal(j, 0);
    auto saved = left[j] * f[0];
    n[0] = right[1] * f[0];
    repeat(count_minus<1>(stage), [&](auto i) {
        const std::size_t r = i + 1;
        f[r] = n[r] * reciprocal(j, r);
        n[r] = saved + right[r + 1] * f[r];
        saved = left[j - r] * f[r];
    });
    n[j] = saved;
}

// The same, each reciprocal formed where it is used.
template <class Stage, class Diffs, class Values>
TAVRILON_FORCE_INLINE void triangle_stage(Stage stage, const Diffs& left, const Diffs& right, Values& n,
                                          Values& f) noexcept {
    triangle_stage(stage, left, right, n, f,
                   [&](std::size_t j, std::size_t r) { return 1.0 / (right[r + 1] + left[j - r]); });
}

// The reciprocals of every denominator of a triangle of fixed degree P over
// doubles, stage j's r-th at j(j - 1)/2 + r, formed two at a time: a two-lane
// division costs the divider what a scalar one does, and the divisions are
// most of the triangle's cost. Each lane is the scalar division, so the bits
// are those of one at a time.
template <std::size_t P, class Diffs>
TAVRILON_FORCE_INLINE auto paired_reciprocals(const Diffs& left, const Diffs& right) noexcept {
    constexpr std::size_t count = P * (P + 1) / 2;
    constexpr std::size_t pairs = (count + 1) / 2;
    std::array<double, 2 * pairs> d;
    repeat(std::integral_constant<std::size_t, P>{}, [&](auto i) {
        constexpr std::size_t j = decltype(i)::value + 1;
        repeat(std::integral_constant<std::size_t, j>{},
               [&](auto r) { d[j * (j - 1) / 2 + r] = right[r + 1] + left[j - r]; });
    });
    if constexpr (count % 2 == 1) d[count] = 1.0;
    std::array<double, 2 * pairs> inv;
    repeat(std::integral_constant<std::size_t, pairs>{}, [&](auto i) {
        using platform::F64x2;
        const F64x2 q = platform::in_lanes<F64x2>(1.0) / F64x2{d[2 * i], d[2 * i + 1]};
        inv[2 * i] = q[0];
        inv[2 * i + 1] = q[1];
    });
    return inv;
}

// The triangle up to the given degree, starting from n[0] = 1. With doubles
// and a fixed degree the reciprocals are formed in pairs first.
template <class Degree, class Diffs, class Values>
TAVRILON_FORCE_INLINE void triangle(Degree degree, const Diffs& left, const Diffs& right, Values& n) noexcept {
    using T = std::remove_cvref_t<decltype(n[0])>;
    Values f;
    n[0] = platform::in_lanes<T>(1.0);
    if constexpr (is_constant_count<Degree> && std::is_same_v<T, double>) {
        const auto inv = paired_reciprocals<Degree::value>(left, right);
        const auto reciprocal = [&inv](std::size_t j, std::size_t r) { return inv[j * (j - 1) / 2 + r]; };
        repeat(degree, [&](auto i) { triangle_stage(count_plus<1>(i), left, right, n, f, reciprocal); });
    } else {
        repeat(degree, [&](auto i) { triangle_stage(count_plus<1>(i), left, right, n, f); });
    }
}

// The knot differences around a span at u, for degree P: knot(j) gives the
// knot j places after the span's first (knot(0), knot(-1), ... to the left).
template <std::size_t P, class T, class Knot>
TAVRILON_FORCE_INLINE void span_differences(T u, const Knot& knot, std::array<T, P + 1>& left,
                                            std::array<T, P + 1>& right) noexcept {
    repeat(std::integral_constant<std::size_t, P>{}, [&](auto i) {
        const std::size_t j = i + 1;
        left[j] = u - knot(1 - static_cast<std::ptrdiff_t>(j));
        right[j] = knot(static_cast<std::ptrdiff_t>(j)) - u;
    });
}

// The P + 1 non-zero basis values of degree P at u on one span (knots as in
// span_differences), with the degree fixed at compile time.
template <std::size_t P, class T, class Knot>
TAVRILON_FORCE_INLINE std::array<T, P + 1> fixed_basis(T u, const Knot& knot) noexcept {
    std::array<T, P + 1> left{};
    std::array<T, P + 1> right{};
    span_differences<P>(u, knot, left, right);
    std::array<T, P + 1> n;
    triangle(std::integral_constant<std::size_t, P>{}, left, right, n);
    return n;
}

}  // namespace tavrilon::basis
