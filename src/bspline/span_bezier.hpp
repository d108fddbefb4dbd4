#pragma once
// Bezier pieces of a B-spline: a piece is p + 1 homogeneous control points
// (w·x, w·y, w·z, w) over a parameter interval. The conversion of one knot
// span into its piece (by the blossom, the span taken by its index, so spans
// of any width are told apart), the halves and restriction of a piece (de
// Casteljau). With positive weights a piece lies in the convex hull of its
// Cartesian control points.

#include <array>
#include <cstddef>
#include <span>

#include "bspline/homogeneous.hpp"
#include "bspline/knot_vector.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Control point slots of a piece: every degree up to 25, as the core allows.
inline constexpr std::size_t BEZIER_CAPACITY = 26;

// One Bezier piece: its parameter interval and control points (the first
// `degree + 1` entries of `h`).
struct Bezier {
    double lo = 0.0;
    double hi = 0.0;
    std::size_t degree = 0;
    std::array<HomogeneousPoint, BEZIER_CAPACITY> h;  // left uninitialised: only degree + 1 are used

    // The two halves at the middle of the parameter interval.
    void halve(Bezier& low, Bezier& high) const noexcept;
    // The piece restricted to [a, b] ⊂ [lo, hi]: cut at a, then the rest at
    // b, the second fraction taken from a; the ends are set to a and b.
    Bezier restricted(double a, double b) const noexcept;
};

// Bezier point k of a span [a, b] is the blossom at (a repeated p − k times,
// b repeated k times), by de Boor levels on the span's poles. The levels at
// the end named here run first and are shared by every point; the other
// end's levels follow per point. Both orders give the same points in exact
// arithmetic; each caller keeps its own, as its results are fixed to the bit.
enum class BlossomOrder { low_end_first, high_end_first };

// The first min(count, p + 1) homogeneous Bezier points of the span whose
// first knot has flat index `span` (flat[span] < flat[span + 1]; a periodic
// direction's knots beyond its period are its extension), into out[0 ..].
// `weights` is empty for a curve without weights, otherwise one per pole.
// Degrees 1 to 5 run on loops fixed at compile time, and a cubic on
// written-out steps (without weights on three channels, the weight set to 1,
// which every mix of unit weights rounds to); every form does the same
// operations in the same order.
void span_bezier_points(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                        std::size_t span, HomogeneousPoint* out, BlossomOrder order = BlossomOrder::low_end_first,
                        std::size_t count = BEZIER_CAPACITY) noexcept;

// The piece of that span over its own knots [flat[span], flat[span + 1]],
// from its low end.
inline void span_piece_into(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                            std::size_t span, Bezier& out) noexcept {
    const std::span<const double> flat = knots.flat();
    out.degree = knots.degree();
    out.lo = flat[span];
    out.hi = flat[span + 1];
    span_bezier_points(knots, poles, weights, span, out.h.data());
}

// Homogeneous Bezier control points of the span holding u into the first
// min(out.size(), p + 1) entries of `out`, by the span's extraction matrix
// (KnotVector::bezier_matrix_at) applied to its poles: the form of the span
// trees and of the conversions that locate a span by a parameter. It rounds
// differently from the blossom above, and the results built on either are
// fixed to the bit, so each keeps its callers.
void span_bezier(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                 std::span<HomogeneousPoint> out, double u);
// The same for the span with first knot index `span` (KnotVector::span_starts),
// the knot differences taken at u.
void span_bezier_at(const KnotVector& knots, std::size_t span, std::span<const Point3D> poles,
                    std::span<const double> weights, std::span<HomogeneousPoint> out, double u);

}  // namespace tavrilon
