#pragma once
// Bezier decomposition of a tensor-product pole grid: every u row is cut
// along v in one pass into one array (piece-major, so each v strip is one
// contiguous block of n_u groups of q + 1 poles), then each strip is walked
// along u with one walker whose groups are the strip's rows. Rational grids
// are decomposed in homogeneous form and divided back per patch.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "bspline/knot_vector.hpp"
#include "values/point.hpp"

namespace tavrilon::editing {

// One Bezier patch: (p + 1)·(q + 1) poles row-major (u outer), weights when
// the grid is rational, and its parameter rectangle. `u_span` counts the u
// spans from 0 within each v strip.
struct BezierPatch {
    std::size_t u_span = 0;
    std::vector<Point3D> poles;
    std::optional<std::vector<double>> weights;
    double u_start = 0.0;
    double u_end = 0.0;
    double v_start = 0.0;
    double v_end = 0.0;
};

// Hands every patch of the grid (poles row-major, pole (a, b) at a·n_v + b;
// `weights` empty when not rational) to `back`, v strip by v strip in
// increasing v and, within a strip, in increasing u. The spans are those of
// the domain (one period of a periodic direction).
void surface_patches(const KnotVector& u_knots, const KnotVector& v_knots, std::span<const Point3D> poles,
                     std::span<const double> weights, const std::function<void(BezierPatch&&)>& back);

}  // namespace tavrilon::editing
