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
template <class P, class At, class CopyOld>
void refine_back(std::size_t p, std::span<const double> U, std::span<const double> Ub, std::span<const double> X,
                 std::size_t a, std::size_t b, std::size_t g, At&& at, CopyOld&& copy_old) {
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

}  // namespace tavrilon::editing::detail
