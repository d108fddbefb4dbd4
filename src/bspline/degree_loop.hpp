#pragma once
// Loops over a degree that is either a run-time std::size_t or a compile-time
// std::integral_constant. With a constant the loop is written out when the
// template is instantiated, whatever the optimisation level, so the small
// fixed-degree evaluators become straight-line code with their arrays in
// registers; with a run-time count it stays a plain loop. Both run the same
// body in the same order, so they give the same bits.

#include <cstddef>
#include <type_traits>
#include <utility>

#include "values/platform.hpp"

namespace tavrilon::basis {

template <class T>
inline constexpr bool is_constant_count = false;
template <std::size_t K>
inline constexpr bool is_constant_count<std::integral_constant<std::size_t, K>> = true;

// count + K and count - K, staying a constant when count is one.
template <std::size_t K, class Count>
constexpr auto count_plus(Count count) noexcept {
    if constexpr (is_constant_count<Count>) {
        return std::integral_constant<std::size_t, Count::value + K>{};
    } else {
        return static_cast<std::size_t>(count) + K;
    }
}

template <std::size_t K, class Count>
constexpr auto count_minus(Count count) noexcept {
    if constexpr (is_constant_count<Count>) {
        static_assert(Count::value >= K);
        return std::integral_constant<std::size_t, Count::value - K>{};
    } else {
        return static_cast<std::size_t>(count) - K;
    }
}

template <class Body, std::size_t... I>
TAVRILON_FORCE_INLINE void repeat_each(Body& body, std::index_sequence<I...>) {
    (body(std::integral_constant<std::size_t, I>{}), ...);
}

// body(i) for i = 0 .. count - 1 in order; i is a std::integral_constant when
// count is one, a std::size_t otherwise.
template <class Count, class Body>
TAVRILON_FORCE_INLINE void repeat(Count count, Body&& body) {
    if constexpr (is_constant_count<Count>) {
        repeat_each(body, std::make_index_sequence<Count::value>{});
    } else {
        for (std::size_t i = 0; i < count; ++i) body(i);
    }
}

}  // namespace tavrilon::basis
