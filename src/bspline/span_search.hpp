#pragma once
// Locating the span of a parameter in flat knots, shared by every evaluator:
// the halving search, the open span (parameter clamped to the domain) and the
// periodic span (parameter already wrapped into the period).

#include <cstddef>
#include <span>

namespace tavrilon::basis {

// Last of k[base .. base + size - 1] at or below u, by halving; base when
// none is (or u is NaN).
inline std::size_t last_at_or_below(std::span<const double> k, std::size_t base, std::size_t size, double u) noexcept {
    while (size > 1) {
        const std::size_t half = size / 2;
        base = k[base + half] <= u ? base + half : base;
        size -= half;
    }
    return base;
}

// Knot index s of the open span holding u, u clamped to the domain first (a NaN
// stays NaN and leaves s at the first span). The domain has at least one span.
// The span that evenly spaced knots would give is tried first: on uniform
// knots it is the span, found with one test that branch prediction learns and
// no chain of dependent loads. Otherwise k[p .. L - 2 - p] is searched by
// halving, then the search steps left over empty spans at the domain end.
inline std::size_t open_span(std::span<const double> k, std::size_t p, double& u) noexcept {
    const std::size_t last = k.size() - 1 - p;
    const double lo = k[p];
    const double hi = k[last];
    u = u < lo ? lo : u;
    u = hi < u ? hi : u;
    const std::size_t count = last - p;
    const auto spans = static_cast<std::ptrdiff_t>(count);
    const double t = (u - lo) * (static_cast<double>(spans) / (hi - lo));
    const double top = static_cast<double>(spans - 1);
    const double c = t < top ? t : top;
    const std::size_t guess = p + static_cast<std::size_t>(c > 0.0 ? static_cast<std::ptrdiff_t>(c) : 0);
    if (k[guess] <= u && u < k[guess + 1]) return guess;
    std::size_t base = last_at_or_below(k, p, count, u);
    while (base > p && k[base] >= k[base + 1]) --base;
    return base;
}

// Knot index of the periodic span holding w (already wrapped): the last of the
// first n flat knots at or below w, found by halving.
inline std::size_t periodic_span(std::span<const double> k, std::size_t n, double w) noexcept {
    const std::size_t base = last_at_or_below(k, 0, n, w);
    const std::size_t count = base + (k[base] <= w ? 1 : 0);
    const std::size_t s = count == 0 ? 0 : count - 1;
    return s > n - 1 ? n - 1 : s;
}

}  // namespace tavrilon::basis
