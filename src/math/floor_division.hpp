#pragma once
// Integer division rounded toward minus infinity, for indices that step
// whole periods to either side of a base period.

#include <cstdint>

namespace tavrilon {

// ⌊a / b⌋ for b > 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

// a - ⌊a / b⌋·b, in [0, b), for b > 0.
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) noexcept {
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

}  // namespace tavrilon
