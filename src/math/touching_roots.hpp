#pragma once
// Real roots of a polynomial of degree 1 to 4 with tangencies confirmed by a
// geometric predicate. Floating-point error turns a tangency into two close
// simple roots or into a complex pair near the real axis (a near miss). Besides
// what real_roots() finds, this
//   - turns a near miss into a double root when p has a genuine critical point
//     there and the predicate accepts it, and
//   - joins adjacent roots into one when a genuine critical point lies strictly
//     between them and the predicate accepts it (multiplicities add).
// The predicate receives a finite value in the caller's variable and says
// whether the caller's curve point at that parameter lies on the other shape.
// It is consulted only after the cheap algebraic tests have passed.

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <span>

#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "math/separated_quartic.hpp"
#include "math/small_sort.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace detail {

struct Entry {
    double value;                // scaled variable
    std::uint32_t multiplicity;  // 0: examined and rejected, kept only as a neighbour
};

// |p''(y)|·((|y| + unit)·tol) >= |p'(y)| at a critical point y: the Newton step
// to it is within the tolerance. NaN fails.
inline bool genuine_critical_point(const Scaled& s, const Scaled::Slopes& c, double tol) noexcept {
    return std::fabs(c.second) * ((std::fabs(c.point) + s.unit) * tol) >= std::fabs(c.first);
}

// |w - y| <= tol·(|y| + unit); a NaN distance counts as close.
inline bool close_to(double w, double y, double tol, double unit) noexcept {
    return !(std::fabs(w - y) > tol * (std::fabs(y) + unit));
}

// The steps after the solve, on what Scaled::solve (or a fast path giving
// the same kind of answer) found.
template <class Predicate>
RealRootList touching_from(const SolvedPolynomial* solved, double tol, Predicate& accept) {
    RealRootList result;
    if (solved == nullptr) return result;
    const double t = tol > 0.0 ? tol : 0.0;
    const Scaled& s = solved->scaled;

    const ScaledRoots finished = s.finish(solved->roots, t);
    InlineList<Entry, 4> work;
    for (std::uint32_t i = 0; i < finished.count; ++i) {
        work.try_push({finished.values[i], finished.multiplicities[i]});
    }

    // Near misses, the narrower first.
    const auto& misses = solved->near_misses;
    std::array<NearMiss, 2> order{};
    const std::size_t miss_count = misses.size();
    for (std::size_t i = 0; i < miss_count; ++i) order[i] = misses[i];
    if (miss_count == 2 && misses[1].half_gap < misses[0].half_gap) std::swap(order[0], order[1]);
    for (std::size_t i = 0; i < miss_count; ++i) {
        const double k = order[i].vertex;
        double radius = order[i].half_gap;
        for (const Entry& e : work) radius = min_ignoring_nan(radius, 0.5 * std::fabs(e.value - k));
        const Scaled::Slopes c = s.critical_point_slopes(k, k - radius, k + radius);
        if (!detail::genuine_critical_point(s, c, t)) continue;
        const double y = c.point;
        bool close = false;
        for (const Entry& e : work) close = close || detail::close_to(e.value, y, t, s.unit);
        if (close) continue;
        const double x = unscale(s, y);
        const bool accepted = is_finite(x) && static_cast<bool>(accept(x));
        work.try_push({y, accepted ? 2u : 0u});
    }
    if (miss_count > 0 && work.size() >= 2) {
        small_stable_sort(work.begin(), work.end(),
                          [](const Entry& a, const Entry& b) { return total_order_less(a.value, b.value); });
    }

    // Join runs of adjacent roots across accepted critical points.
    std::size_t i = 0;
    while (i < work.size()) {
        if (work[i].multiplicity == 0) {
            ++i;
            continue;
        }
        const double first = work[i].value;
        std::size_t last = i;
        std::uint32_t mult = work[i].multiplicity;
        unsigned state = work[i].multiplicity == 1 ? 0 : 1;
        double representative = first;
        while (last + 1 < work.size() && work[last + 1].multiplicity != 0) {
            const double lo = work[last].value;
            const double hi = work[last + 1].value;
            const Scaled::Slopes c = s.critical_point_slopes((lo + hi) * 0.5, lo, hi);
            if (!detail::genuine_critical_point(s, c, t)) break;
            const double y = c.point;
            if (!(lo < y && y < hi)) break;
            const double x = unscale(s, y);
            if (!is_finite(x) || !static_cast<bool>(accept(x))) break;
            const std::uint32_t m = work[last + 1].multiplicity;
            mult += m;
            state += m == 1 ? 1 : 2;
            representative = y;
            ++last;
        }
        double value = first;
        if (state == 1) {
            value = representative;
        } else if (state >= 2) {
            value = (first + work[last].value) * 0.5;
        }
        const double x = unscale(s, value);
        if (is_finite(x)) result.try_push({x, mult});
        i = last + 1;
    }
    return result;
}

}  // namespace detail

template <class Predicate>
    requires std::predicate<Predicate&, double>
RealRootList real_roots_touching(std::span<const double> coefficients, double tol, Predicate&& accept) {
    const auto solved = Scaled::solve(coefficients, tol);
    return detail::touching_from(solved ? &*solved : nullptr, tol, accept);
}

// The same for a quartic, taking the short path of solve_separated_quartic
// when its four roots are real and far apart.
template <class Predicate>
    requires std::predicate<Predicate&, double>
RealRootList quartic_roots_touching(std::span<const double, 5> coefficients, double tol, Predicate&& accept) {
    auto solved = solve_separated_quartic(coefficients, tol);
    if (!solved) solved = Scaled::solve(coefficients, tol);
    return detail::touching_from(solved ? &*solved : nullptr, tol, accept);
}

}  // namespace tavrilon
