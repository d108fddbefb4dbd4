#pragma once
// Knot insertion and refinement: the values of a sorted list are inserted
// into one direction and the poles recomputed so that the shape stays the
// same (the backward refinement of Piegl and Tiller, A5.4). A periodic
// direction is unrolled, refined as an open one and read back one period
// long.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/shape_block.hpp"

namespace tavrilon::editing {

// The first failing test: a value not finite, values out of order, then the
// first value below or the last above the domain. An empty list passes.
std::optional<KnotInsertionError> check_insertion(const KnotVector& knots, std::span<const double> values);

// The flat knots after insertion and the range the refinement recomputes.
struct MergedKnots {
    std::vector<double> knots;
    std::size_t seam = 0;   // periodic: listed values on the seam
    std::size_t start = 0;  // periodic: leading listed values equal to the first knot
    std::size_t end = 0;    // values start .. end - 1 are merged into the interior
    std::size_t first_span = 0;
    std::size_t last_span = 0;
};

// Merges a non-empty list that passed check_insertion; a multiplicity above
// its limit gives MultiplicityOverflow.
std::expected<MergedKnots, KnotInsertionError> merged_knots(const KnotVector& knots, std::span<const double> values);

// Span indices of the first and last value among the domain knots.
std::pair<std::size_t, std::size_t> spans(std::size_t degree, std::span<const double> flat,
                                          std::span<const double> values);

// The poles of an open direction with flat knots `old_flat` after inserting
// `values` (spans a and b), `merged` being the merged flat knots; n + r
// positions per row in the source layout.
template <class P>
std::vector<P> refine(std::size_t degree, std::span<const double> old_flat, std::span<const double> merged,
                      std::span<const double> values, std::size_t a, std::size_t b, std::span<const P> source,
                      PoleLayout layout);

// refine with the result written to `out`, which holds room for all of it.
template <class P>
void refine_into(std::size_t degree, std::span<const double> old_flat, std::span<const double> merged,
                 std::span<const double> values, std::size_t a, std::size_t b, std::span<const P> source,
                 PoleLayout layout, P* out);

// The poles of a periodic direction after the insertion described by
// `merge` (of the list `values`), in the source layout.
template <class P>
std::vector<P> refine_periodic(const KnotVector& knots, const MergedKnots& merge, std::span<const double> values,
                               std::span<const P> source, PoleLayout layout);
// The same written to `out` (room for all of it), the merged flat knots
// `merged` held elsewhere; only the counts of `merge` are read.
template <class P>
void refine_periodic_into(const KnotVector& knots, std::span<const double> merged, const MergedKnots& merge,
                          std::span<const double> values, std::span<const P> source, PoleLayout layout, P* out);

// The insertion edit: each listed value (sorted, repeats allowed) inserted
// once.
struct Insertion {
    std::span<const double> values;

    std::expected<EditResult, KnotInsertionError> apply(const KnotVector& knots, std::span<const Point3D> poles,
                                                        PoleLayout layout) const;
    // Open rational rows are refined in a window read through the weights;
    // the poles and weights outside the recomputed range come back bit for
    // bit. Periodic rational rows are all recomputed.
    std::expected<EditResult, KnotInsertionError> apply_rational(const KnotVector& knots,
                                                                 std::span<const Point3D> poles,
                                                                 std::span<const double> weights,
                                                                 PoleLayout layout) const;
};

// Insertion of a non-empty list into a curve (one row), open or periodic, the
// result's flat knots, poles and weights written straight into one block. The
// same values as Insertion, bit for bit.
std::expected<ShapeBlock, KnotInsertionError> insert_into_block(const KnotVector& knots, std::span<const Point3D> poles,
                                                                std::span<const double> weights,
                                                                std::span<const double> values);

}  // namespace tavrilon::editing
