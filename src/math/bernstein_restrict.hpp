#pragma once
// Cutting a Bézier piece down to a sub-interval of its [0, 1] parameter range by
// de Casteljau steps, in place.

#include <array>
#include <cstddef>
#include <span>

namespace tavrilon::bernstein {

// Rewrites the control points of a piece on [0, 1] (any number of components,
// homogeneous points for a rational piece) into those of its part on [a, b],
// 0 <= a < b <= 1. A single point is never changed.
template <std::size_t D>
void restrict(std::span<std::array<double, D>> points, double a, double b) noexcept {
    const std::size_t n = points.size();
    if (n <= 1) return;
    if (a > 0.0) {
        // Keep the right part of the cut at a: the piece on [a, 1].
        for (std::size_t r = 1; r < n; ++r) {
            for (std::size_t k = 0; k + r < n; ++k) {
                for (std::size_t c = 0; c < D; ++c) {
                    points[k][c] = (points[k + 1][c] - points[k][c]) * a + points[k][c];
                }
            }
        }
    }
    if (b < 1.0) {
        // Keep the left part of the cut at b, taken in the remaining piece's
        // own parameter.
        const double f = (b - a) / (1.0 - a);
        for (std::size_t r = 1; r < n; ++r) {
            for (std::size_t k = n - 1; k >= r; --k) {
                for (std::size_t c = 0; c < D; ++c) {
                    points[k][c] = (points[k][c] - points[k - 1][c]) * f + points[k - 1][c];
                }
            }
        }
    }
}

}  // namespace tavrilon::bernstein
