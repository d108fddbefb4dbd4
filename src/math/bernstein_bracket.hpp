#pragma once
// Isolation of the points where a polynomial in Bernstein form crosses zero from
// negative to positive. The sign changes of the control polygon bound the number
// of roots, and de Casteljau subdivision splits the polynomial exactly, so an
// interval is subdivided only while its polygon changes sign more than once.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "values/internal_failure.hpp"

namespace tavrilon::bernstein {

// Subdivision stops at this depth; an interval with several sign changes there
// is handed over whole.
inline constexpr std::uint32_t BRACKET_DEPTH_LIMIT = 40;

namespace detail {

struct Signs {
    int changes = 0;
    bool first_positive = false;
    bool any = false;
};

// Sign changes between consecutive coefficients with |c| > tol; smaller ones
// (and NaN) count as zero and are skipped.
inline Signs count_sign_changes(std::span<const double> c, double tol) noexcept {
    Signs s;
    bool last_positive = false;
    for (double v : c) {
        if (!(std::abs(v) > tol)) continue;
        const bool positive = v > 0.0;
        if (!s.any) {
            s.any = true;
            s.first_positive = positive;
        } else if (positive != last_positive) {
            ++s.changes;
        }
        last_positive = positive;
    }
    return s;
}

// Sign of the last (first) significant coefficient: +1, -1, or 0 when none.
inline int last_significant_sign(std::span<const double> c, double tol) noexcept {
    for (std::size_t k = c.size(); k-- > 0;) {
        if (std::abs(c[k]) > tol) return c[k] > 0.0 ? 1 : -1;
    }
    return 0;
}
inline int first_significant_sign(std::span<const double> c, double tol) noexcept {
    for (double v : c) {
        if (std::abs(v) > tol) return v > 0.0 ? 1 : -1;
    }
    return 0;
}

}  // namespace detail

// Calls fn(start, lower, upper) for each interval of [a, b] on which the
// polynomial with Bernstein coefficients `coefficients` (on [a, b]) crosses zero
// from negative to positive, with a start estimate inside it. |c| <= tol counts
// as zero. At a subdivision a crossing exactly at the middle is reported first,
// then everything in the left half, then the right half. N is the capacity of
// the working arrays; more coefficients than N is a broken contract.
template <std::size_t N, class Fn>
void bracket(std::span<const double> coefficients, std::uint32_t depth, Fn&& fn, double a, double b, double tol) {
    const std::size_t n = coefficients.size();
    if (n > N) {
        throw InternalFailure("bracket: " + std::to_string(n) + " coefficients exceed the capacity " +
                              std::to_string(N));
    }
    if (n == 0) return;

    const detail::Signs signs = detail::count_sign_changes(coefficients, tol);
    if (!signs.any || signs.changes == 0) return;

    if (signs.changes == 1) {
        if (signs.first_positive) return;  // the one crossing goes from + to -
        // The control polygon crosses zero between the last negative coefficient
        // j and the first positive one i.
        std::size_t i = 0;
        while (!(coefficients[i] > tol)) ++i;
        std::size_t j = i;
        while (!(coefficients[j] < -tol)) --j;
        const double theta = -coefficients[j] / (coefficients[i] - coefficients[j]);
        // Clamp to [0, 1]; a NaN (infinite coefficients) becomes 0.
        const double clamped = theta > 1.0 ? 1.0 : (theta >= 0.0 ? theta : 0.0);
        const double l = (clamped * static_cast<double>(i - j) + static_cast<double>(j)) / static_cast<double>(n - 1);
        fn(a + (b - a) * l, a, b);
        return;
    }

    if (depth >= BRACKET_DEPTH_LIMIT) {
        fn((a + b) / 2.0, a, b);
        return;
    }

    // De Casteljau split at the middle: `left` gets the left half, `right` ends
    // as the right half, whose first coefficient is the value at the middle.
    std::array<double, N> left;
    std::array<double, N> right;
    std::copy(coefficients.begin(), coefficients.end(), right.begin());
    for (std::size_t r = 1; r < n; ++r) {
        left[r - 1] = right[0];
        for (std::size_t k = 0; k + r < n; ++k) right[k] = (right[k] + right[k + 1]) * 0.5;
    }
    left[n - 1] = right[0];

    const std::span<const double> left_half(left.data(), n);
    const std::span<const double> right_half(right.data(), n);
    const double m = (a + b) / 2.0;
    // A zero at the middle is reported only when the polynomial goes from
    // negative to positive through it; a maximum of the caller's distance
    // (positive to negative) is not a minimum.
    if (std::abs(right[0]) <= tol &&
        (detail::last_significant_sign(left_half, tol) < 0 || detail::first_significant_sign(right_half, tol) > 0)) {
        fn(m, (a + m) / 2.0, (m + b) / 2.0);
    }
    bracket<N>(left_half, depth + 1, fn, a, m, tol);
    bracket<N>(right_half, depth + 1, fn, m, b, tol);
}

}  // namespace tavrilon::bernstein
