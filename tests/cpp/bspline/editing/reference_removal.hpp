#pragma once
// Knot removal the straightforward way, the reference for the removal
// kernel's scratch rows: Tiller's two-sided removal of one copy at a time on
// plain lists of rows, each step kept only while the deviation bound summed
// per knot interval stays within the allowed deviation. A pole keeps its
// source bits while no step has recomputed or moved it past a recomputed one.

#include <optional>
#include <span>

#include "bspline/bspline_errors.hpp"
#include "bspline/editing/removal.hpp"

namespace tavrilon::reference {

// The first refusal of removing `values` within `max_deviation`.
std::optional<KnotRemovalError> removal_refused(const KnotVector& knots, std::span<const double> values,
                                                double max_deviation);

// The values (which removal_refused passes) tried in order, as
// editing::remove_knots tries them; nothing when no copy goes.
std::optional<editing::Removed> remove(const KnotVector& knots, std::span<const Point3D> poles,
                                       std::span<const double> weights, PoleLayout layout,
                                       std::span<const double> values, double max_deviation);

}  // namespace tavrilon::reference
