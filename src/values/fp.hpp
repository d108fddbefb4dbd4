#pragma once
// Floating-point rules shared by the whole library: finiteness on the bit
// pattern, the positive-finite test, the next double below, NaN-ignoring
// minimum and maximum, the zero-vector threshold and the IEEE total order used
// for sorting.

#include <bit>
#include <compare>
#include <cstdint>

namespace tavrilon {

// Smallest positive normal double, 2^-1022: a vector whose squared length is at
// most this is zero.
inline constexpr double MIN_NORMAL = 0x1p-1022;

// Non-finite when the 11 exponent bits are all ones (NaN or an infinity).
constexpr bool is_finite(double x) noexcept { return ((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ffu) != 0x7ffu; }

// Greater than zero and finite, subnormals included: on the bit pattern, the
// pattern minus one (unsigned) is below the pattern of the largest double.
constexpr bool is_positive_finite(double x) noexcept {
    return std::bit_cast<std::uint64_t>(x) - 1u < 0x7fefffffffffffffu;
}

// The double next below a finite x, on the bit pattern (std::nextafter(x,
// -inf) without the library call); below ±0 it is the negative subnormal.
constexpr double next_below(double x) noexcept {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(x);
    if (x > 0.0) return std::bit_cast<double>(b - 1u);
    if (x == 0.0) return -std::bit_cast<double>(std::uint64_t{1});
    return std::bit_cast<double>(b + 1u);
}

// b when a is NaN, a when b is NaN, otherwise the smaller (larger) operand.
constexpr double min_ignoring_nan(double a, double b) noexcept {
    if (a != a) return b;
    if (b != b) return a;
    return a < b ? a : b;
}
constexpr double max_ignoring_nan(double a, double b) noexcept {
    if (a != a) return b;
    if (b != b) return a;
    return a > b ? a : b;
}

// Strict "less" in the IEEE total order (-0 before +0, NaNs at the ends by sign);
// use it with std::stable_sort.
inline bool total_order_less(double a, double b) noexcept { return std::strong_order(a, b) < 0; }

}  // namespace tavrilon
