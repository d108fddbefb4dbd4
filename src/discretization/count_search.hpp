#pragma once
// The search for the smallest segment count that meets a monotone predicate,
// started from a guess. The largest 64-bit count stands for a count too large
// to represent.

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrilon::discretization {

inline constexpr std::uint64_t COUNT_TOO_LARGE = std::numeric_limits<std::uint64_t>::max();

// ⌈x⌉ as a count: NaN and negative values give 0, 2^64 and above the largest
// count.
inline std::uint64_t count_ceiling(double x) noexcept {
    const double c = std::ceil(x);
    if (!(c >= 0.0)) return 0;
    if (c >= 18446744073709551616.0) return COUNT_TOO_LARGE;
    return static_cast<std::uint64_t>(c);
}

namespace detail {

constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
    return a > COUNT_TOO_LARGE - b ? COUNT_TOO_LARGE : a + b;
}

}  // namespace detail

// The smallest n >= 1 with fits(n), for a predicate false below some count and
// true from it on: gallops from the guess towards the answer, then bisects.
// The result does not depend on the guess.
template <class Fits>
std::uint64_t smallest_count(Fits&& fits, double guess) {
    using detail::saturating_add;
    const std::uint64_t n0 = count_ceiling(guess);
    std::uint64_t t = n0 > 1 ? n0 : 1;
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::uint64_t d = 1;
    if (fits(t)) {
        if (n0 <= 1) return 1;
        for (;;) {
            const std::uint64_t g = d > t ? 0 : t - d;
            const std::uint64_t c = g > 1 ? g : 1;
            if (!fits(c)) {
                lo = c;
                hi = t;
                break;
            }
            if (g <= 1) return 1;
            t = c;
            d = saturating_add(d, d);
        }
    } else {
        if (n0 == COUNT_TOO_LARGE) return COUNT_TOO_LARGE;
        for (;;) {
            const std::uint64_t c = saturating_add(t, d);
            if (fits(c)) {
                lo = t;
                hi = c;
                break;
            }
            if (c == COUNT_TOO_LARGE) return COUNT_TOO_LARGE;
            t = c;
            d = saturating_add(d, d);
        }
    }
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (fits(mid)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

}  // namespace tavrilon::discretization
