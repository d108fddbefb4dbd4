#pragma once
// Knots beyond one period of a periodic knot vector, and the whole number of
// periods between a parameter and the domain start, for walks over spans that
// cross the seam any number of times.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "math/floor_division.hpp"

namespace tavrilon {

// Knot x of the base period moved by q whole periods, x + q·period. An
// infinite end makes the period infinite, and the sum NaN where it meets the
// opposite infinity (or 0·∞ for q = 0): those knots of a later (earlier)
// period are +∞ (−∞), and x itself for q = 0, so extended knots stay ordered
// and never NaN. Finite sums are untouched.
inline double shifted_by_periods(double x, std::int64_t q, double period) noexcept {
    const double r = x + static_cast<double>(q) * period;
    if (r == r) return r;
    if (q == 0) return x;
    return q > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

// Knot i of the periodic extension of `flat`, whose first n knots repeat
// with `period`: flat[i mod n] moved by ⌊i / n⌋ periods.
inline double periodic_knot(std::span<const double> flat, std::int64_t n, double period, std::int64_t i) noexcept {
    const std::int64_t q = floor_div(i, n);
    return shifted_by_periods(flat[static_cast<std::size_t>(i - q * n)], q, period);
}

// Knot j of the periodic extension, the stored knots (0 <= j < flat.size())
// read as they are, so that the seam knots come back exactly.
inline double unrolled_knot(std::span<const double> flat, std::int64_t n, double period, std::int64_t j) noexcept {
    if (0 <= j && j < static_cast<std::int64_t>(flat.size())) return flat[static_cast<std::size_t>(j)];
    return periodic_knot(flat, n, period, j);
}

// Knot i of the flat knots, extended by whole periods beyond one period of a
// periodic vector (whose first n knots repeat with the period); an open
// vector reads its flat knots as they are.
struct ExtendedKnots {
    std::span<const double> flat;
    bool periodic = false;
    std::int64_t n = 0;
    double period = 0.0;

    double operator()(std::int64_t i) const noexcept {
        if (!periodic) return flat[static_cast<std::size_t>(i)];
        return periodic_knot(flat, n, period, i);
    }
};

// ⌊x⌋ as a signed count: NaN gives 0, out-of-range values saturate.
inline std::int64_t saturated_floor(double x) noexcept {
    const double f = std::floor(x);
    if (f != f) return 0;
    if (f >= 9223372036854775808.0) return INT64_MAX;
    if (f < -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(f);
}

}  // namespace tavrilon
