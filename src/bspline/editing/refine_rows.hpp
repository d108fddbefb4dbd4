#pragma once
// The backward refinement step shared by open insertion, periodic insertion
// and cutting: one outer row, its groups reached through accessors so that
// it runs on a whole result row or on a window of one.

#include <cstddef>
#include <span>

#include "bspline/editing/editing.hpp"

namespace tavrilon::editing::detail {

// `at(pos)` is the group (g entries) at new position pos; `copy_old(j, t, dst)`
// writes the t old groups from position j on to dst. Positions b + r onward
// must already hold the old groups b onward.
// G is the group width when fixed at compile time (1: a single row), 0 when
// it is the run-time g.
template <class P, std::size_t G, class At, class CopyOld>
void refine_back_sized(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                       std::size_t a, std::size_t b, std::size_t width, At&& at, CopyOld&& copy_old) {
    const std::size_t g = G != 0 ? G : width;
    const std::size_t r = X.size();
    std::size_t i = b + p;
    std::size_t k = b + p + r;
    for (std::size_t jj = r; jj-- > 0;) {
        const double x = X[jj];
        std::size_t t = 0;
        while (i - t > a && x <= U[i - t]) ++t;
        if (t > 0) {
            copy_old(i - p - t, t, at(k - p - t));
            k -= t;
            i -= t;
        }
        {
            P* dst = at(k - p - 1);
            const P* src = at(k - p);
            for (std::size_t e = 0; e < g; ++e) dst[e] = src[e];
        }
        for (std::size_t l = 1; l <= p; ++l) {
            const std::size_t ind = k - p + l;
            P* lo = at(ind - 1);
            const P* hi = at(ind);
            const double d = Ub[k + l] - x;
            if (d == 0.0) {
                for (std::size_t e = 0; e < g; ++e) lo[e] = hi[e];
                continue;
            }
            const double alpha = d / (Ub[k + l] - U[i - p + l]);
            const double beta = 1.0 - alpha;
            for (std::size_t e = 0; e < g; ++e) lo[e] = blend(alpha, lo[e], beta, hi[e]);
        }
        --k;
    }
}

template <class P, class At, class CopyOld>
void refine_back(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                 std::size_t a, std::size_t b, std::size_t g, At&& at, CopyOld&& copy_old) {
    if (g == 1) {
        refine_back_sized<P, 1>(p, U, Ub, X, a, b, g, at, copy_old);
    } else {
        refine_back_sized<P, 0>(p, U, Ub, X, a, b, g, at, copy_old);
    }
}

}  // namespace tavrilon::editing::detail

namespace tavrilon::editing::detail {

// Positions recomputed by inserting r values (spans a .. b) into rows of n
// positions: new positions lo .. hi - 1 cover every group refine_back reads
// or writes; new positions below lo + 1 are old ones, so are new positions
// b + r onward (old b onward).
struct RefineWindow {
    std::size_t lo = 0;
    std::size_t hi = 0;

    RefineWindow(std::size_t p, std::size_t n, std::size_t r, std::size_t a, std::size_t b) noexcept
        : lo(a - p), hi(n + r < b + p + r + 1 ? n + r : b + p + r + 1) {}
    std::size_t width() const noexcept { return hi - lo; }
};

// refine_back on the window only: outer row o of the result goes to
// window + o·width·g. `read(o, j, t, dst)` writes the t old groups of outer row
// o from old position j on to dst.
template <class P, class Read>
void refine_window(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                   std::size_t a, std::size_t b, const RefineWindow& w, std::size_t g, std::size_t outer, P* window,
                   Read&& read) {
    const std::size_t r = X.size();
    const std::size_t width = w.width() * g;
    for (std::size_t o = 0; o < outer; ++o) {
        P* win = window + o * width;
        if (w.hi > b + r) read(o, b, w.hi - b - r, win + (b + r - w.lo) * g);
        refine_back<P>(
            p, U, Ub, X, a, b, g, [&](std::size_t pos) { return win + (pos - w.lo) * g; },
            [&](std::size_t j, std::size_t t, P* dst) { read(o, j, t, dst); });
    }
}

}  // namespace tavrilon::editing::detail
