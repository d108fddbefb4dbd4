#pragma once
// Editing operations of BSplineSurface, each in either parameter direction:
// knot insertion and refinement, knot removal within a deviation bound,
// degree elevation, splitting, extraction, reversal and the Bezier patches.
//
// A u edit hands the row-major pole grid to the row kernels of bspline/editing
// as one row whose groups are whole grid rows (PoleLayout::grid_along_u); a v
// edit hands it as n_u rows of single poles (PoleLayout::grid_along_v). The
// grid is never transposed. Results are assembled from the kernels' output
// with an empty patch tree; the edits that have nothing to do return a copy of
// the surface (which keeps a patch tree already built). None changes its
// argument.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "surfaces/bspline/bspline_surface.hpp"

namespace tavrilon {

// The parameter direction an edit acts on.
enum class SurfaceDirection : std::uint8_t { U = 0, V = 1 };

// t (a parameter of direction d) inserted min(times, 26) times; times 0
// returns a copy without looking at the value.
std::expected<BSplineSurface, KnotInsertionError> insert_knot(const BSplineSurface& s, SurfaceDirection d, double t,
                                                              std::uint32_t times);
// Each listed value (non-decreasing) inserted once; an empty list gives a copy.
std::expected<BSplineSurface, KnotInsertionError> refine_knots(const BSplineSurface& s, SurfaceDirection d,
                                                               std::span<const double> knots);

// Up to min(times, 26) copies removed while every point stays within
// max_deviation; times 0 only validates. The count of copies removed.
std::expected<std::pair<BSplineSurface, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineSurface& s,
                                                                                      SurfaceDirection d, double t,
                                                                                      std::uint32_t times,
                                                                                      double max_deviation);
// Each listed value removed at most once, in order; the total count.
std::expected<std::pair<BSplineSurface, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineSurface& s,
                                                                                       SurfaceDirection d,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation);

// The same shape with the degree of direction d raised by amount (at most 25
// in all); 0 gives an equal new surface.
std::expected<BSplineSurface, DegreeElevationError> elevate_degree(const BSplineSurface& s, SurfaceDirection d,
                                                                   std::uint64_t amount);

// The pieces over [start, t] and [t, end] of direction d, clamped and
// non-periodic in that direction; the other direction is kept.
std::expected<std::pair<BSplineSurface, BSplineSurface>, BSplineSplitError> split_at(const BSplineSurface& s,
                                                                                     SurfaceDirection d, double t);

// The piece over the given range(s), clamped and non-periodic in every ranged
// direction (a periodic range may cross the seam, up to one period). Both
// ranges are validated, u first, before anything is cut.
std::expected<BSplineSurface, BSplineSplitError> extract(const BSplineSurface& s, std::pair<double, double> u_range,
                                                         std::pair<double, double> v_range);
std::expected<BSplineSurface, BSplineSplitError> extract(const BSplineSurface& s, SurfaceDirection d, double first,
                                                         double last);

// The surface with direction d mirrored: S'(u, v) = S(a + b - u, v) (or
// S(u, a + b - v)) over the direction's domain [a, b]; periodic stays periodic.
BSplineSurface reversed(const BSplineSurface& s, SurfaceDirection d);

// patches[i][j]: the Bezier patch of the i-th u span and the j-th v span of
// the domain (one period of a periodic direction), clamped and non-periodic,
// rational exactly when the surface is.
std::vector<std::vector<BSplineSurface>> to_bezier_patches(const BSplineSurface& s);

}  // namespace tavrilon
