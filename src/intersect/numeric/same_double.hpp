#pragma once
// Whether two doubles are the very same: one bit pattern, a zero's sign and
// a NaN's payload told apart. A curve's evaluation at them gives the same
// bits, so a result kept from one serves for the other.

#include <bit>
#include <cstdint>

namespace tavrilon {

constexpr bool same_double(double a, double b) noexcept {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace tavrilon
