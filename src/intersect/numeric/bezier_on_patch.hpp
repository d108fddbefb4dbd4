#pragma once
// Whether a Bezier piece of a curve lies within a distance of a B-spline
// surface across its whole extent, proven rather than sampled. Feet of the
// piece on one Bezier patch of the surface (Gauss–Newton from a neighbour's
// foot) are joined by a quadratic path in the patch's parameters; along an
// interval of the piece the difference between the piece and the patch over
// that path is a polynomial, and the largest Bernstein coefficient of its
// homogeneous numerator over the smallest of the weights' product bounds the
// distance from above everywhere in the interval. Intervals whose bound is
// too large are halved, up to a budget, after which the piece is left to the
// caller's own halving.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "bspline/span_bezier.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/curve_surface_contacts.hpp"
#include "surfaces/bspline/bspline_surface.hpp"
#include "surfaces/bspline/parameter_rect.hpp"

namespace tavrilon {

// A Bezier patch net (patch_net.hpp layout) over its parameter rectangle
// `rect`, coordinates in the caller's unit.
struct PatchNetView {
    std::span<const double> net;
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::size_t coords = 0;
    ParameterRect rect;
};

// A piece proven within the distance: the stretch it is (its interval, the
// feet of its ends, and the sample of the curve nearest the surface with its
// foot; `level` left to the caller), and the least and largest distance of the
// curve's points sampled along it (in the unit).
struct LyingBezier {
    LyingStretch stretch;
    double least_gap = 0.0;
    double largest_gap = 0.0;
};

class BezierOnPatch {
public:
    // Lengths are measured in `unit` (a power of two), as the piece and the
    // net are.
    BezierOnPatch(const BSplineSurface& surface, const CurveEvaluator& curve, double unit) noexcept
        : surface_(surface), curve_(curve), unit_(unit) {}

    // The proof that every point of `piece` (in the unit) lies within
    // `distance` (in the unit) of the patch `view`; nothing when a sampled
    // point lies farther, when the degrees are too high for the bound, or
    // when the budget of intervals runs out.
    // The feet are sought from (u, v) on.
    std::optional<LyingBezier> lies_within(const Bezier& piece, const PatchNetView& view, double distance, double u,
                                           double v) const;

    // The point of the piece nearest the patch, by golden sections of the
    // distance over the piece from its foot at `start` on: (t, u, v, distance
    // in the unit). For a piece along which the distance varies (a touch),
    // where the contact is reported.
    std::array<double, 4> nearest(const Bezier& piece, const PatchNetView& view, double u, double v) const;

private:
    struct Foot {
        double u;
        double v;
        double gap;
    };
    // The nearest point of the patch to the curve's point at t, from (u, v),
    // by at most `steps` Gauss–Newton steps kept inside the patch's rectangle.
    static constexpr int FOOT_STEPS = 8;
    Foot foot(double t, double u, double v, const PatchNetView& view, int steps = FOOT_STEPS) const;

    const BSplineSurface& surface_;
    const CurveEvaluator& curve_;
    double unit_;
};

}  // namespace tavrilon
