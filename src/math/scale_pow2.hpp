#pragma once
// Multiplication by a power of two whose power never overflows by itself.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "values/fp.hpp"

namespace tavrilon {

// 2^e for -1022 <= e <= 1023, built from its exponent bits.
constexpr double exact_pow2(std::int32_t e) noexcept {
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// x * 2^e. Large |e| is applied in steps of 2^±1000 while x stays finite and
// non-zero, so that only x itself can over- or underflow.
constexpr double scale_pow2(double x, std::int32_t e) noexcept {
    if (e >= -1000 && e <= 1000) return x * exact_pow2(e);
    while (e > 1000 && is_finite(x) && x != 0.0) {
        x *= 0x1p1000;
        e -= 1000;
    }
    while (e < -1000 && is_finite(x) && x != 0.0) {
        x *= 0x1p-1000;
        e += 1000;
    }
    e = std::clamp<std::int32_t>(e, -1000, 1000);
    return x * exact_pow2(e);
}

}  // namespace tavrilon
