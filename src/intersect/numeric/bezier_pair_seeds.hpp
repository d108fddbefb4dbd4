#pragma once
// Seeds for the numeric curve–curve search that cannot lose an isolated
// crossing or local minimum: a descent over the box trees of both curves'
// Bezier pieces, then recursive halving of piece pairs, bounded by the convex
// hull of each piece and the cone of its control polygon legs.
//
// - Crossings: a pair is dropped when its boxes are farther apart than the
//   confusion distance. A pair stops with one seed (the closest points of the
//   two chords) when the leg cones of the pieces, taken as lines, are
//   disjoint (then the pieces meet at most once), or when both pieces are
//   straight to within the confusion distance (a contact run of high order).
// - Extrema: a pair is dropped when the derivative of ½|a(s) − b(t)|² along s
//   or along t keeps one sign over the pair (the legs dotted with the
//   difference box, then the Bernstein bounds of stationary_bounds.hpp), so
//   that no stationary point lies in it. A pair with at most one stationary
//   point is dropped when the distance is concave along a parameter whose
//   piece stays off its curve's ends (that point is then no minimum), and so
//   is any pair with a circular arc, off its curve's ends, that lies beyond
//   its centre from the other piece (bezier_families.hpp), and so is a pair
//   side by side whose distance keeps one slope along both pieces over the
//   band that can hold its stationary points (side_by_side_slope.hpp);
//   otherwise it, a far pair convex along each parameter, and pairs of small
//   or straight pieces stop with one seed box each, and such a leaf within
//   confusion of itself is also searched for crossings as above (touching
//   curves can cross closer together than a leaf). A pair whose minima can
//   only be one family of equal minima (bezier_families.hpp: coaxial circles,
//   a piece at one distance from a line) stops with one seed too. Minima on
//   the sides of the parameter rectangle are the business of corner_minima.
// - Either search halves at most a budget of pairs (a base and a share per
//   piece), then seeds every pair left as it is, and seeds coinciding pieces
//   (one curve against itself, a piece of it or its copy of raised degree)
//   and pieces side by side, one within confusion of the other all along
//   (bezier_overlap.hpp: a shifted, narrowed or perturbed copy, a stretch of
//   touching curves), once: it always ends. The pairs met one after the
//   other along such a contact run, and leaves of the crossings search
//   beside it, share one seed box. The crossings search drops pieces side by
//   side that bezier_overlap.hpp proves farther apart than confusion. A
//   confusion that is NaN or below zero counts as zero.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "intersect/numeric/box_seeds.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "intersect/numeric/curve_curve_extrema.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

enum class SeedMode { Crossings, Extrema };

// How the refinement treats a seed box.
enum class SeedKind : std::uint8_t {
    // Minimised within the box; a minimum held on a side inside the domains
    // is minimised on over the whole domains.
    Leaf,
    // The pair holds at most one stationary point of the distance: Newton on
    // the gradient finds it, and it is kept when it is a minimum.
    Unique,
    // Narrow pieces no longer than the gap between them, over which the
    // distance is convex along each parameter: the distance along the valley
    // of nearest points is sampled across the box, and each minimum of it
    // inside the box kept (one held on a side is the business of the pair
    // beyond it).
    Far,
};

// A start and the parameter box of the piece pair it came from, which the
// minimisation does not leave.
struct SeedBox {
    SeedPair seed;
    double s_lo;
    double s_hi;
    double t_lo;
    double t_hi;
    SeedKind kind = SeedKind::Leaf;
    // The widths along each curve by which the box's minima reach their
    // neighbours' (0: the box's own): a straight piece cut down to the feet
    // of the other keeps the width it had.
    double s_width = 0.0;
    double t_width = 0.0;
};

// The halvings a search made and the budget it had.
struct PairSearchCounts {
    std::size_t halvings = 0;
    std::size_t budget = 0;
};

// `known`: meeting points found already (Crossings), so that a pair that
// meets at most once and holds one is not searched again. With `counts` the
// search tells how far it went.
std::vector<SeedBox> bezier_pair_seeds(const CurveBeziers& a, const CurveBeziers& b, SeedMode mode,
                                       const Tolerance& tol, std::span<const SeedPair> known = {},
                                       PairSearchCounts* counts = nullptr);

// The local minima with one parameter at a corner or a finite end of its curve
// (where the distance need not be smooth): for each such parameter of either
// curve, the minima along the other curve of the distance to that point, each
// kept when it is a minimum along both parameters (one-sided derivatives at a
// corner or an end). In Crossings mode only those within confusion. Without
// `ends_a` (`ends_b`) the ends of a (b) are left out: they hold no minimum
// (the ends of a window that holds every foot of the partner).
std::vector<CurveCurveExtremum> corner_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveBeziers& pa,
                                              const CurveArg& b, const ParamDomain& domain_b, const CurveBeziers& pb,
                                              SeedMode mode, const Tolerance& tol, bool ends_a = true,
                                              bool ends_b = true);

}  // namespace tavrilon
