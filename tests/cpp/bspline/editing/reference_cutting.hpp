#pragma once
// Cutting the straightforward way, the reference for the cutting kernel's
// windowed refinement and block copies: the whole stretch of knots that
// influences the range is refined by A5.4, every cut raised to multiplicity
// p, and each piece read off between two cuts. The stretch and the snapping
// of the cuts onto its knots are the kernel's own (stretch_knots, snapped).

#include <span>
#include <vector>

#include "bspline/editing/cutting.hpp"
#include "reference_rows.hpp"

namespace tavrilon::reference {

// One clamped piece per consecutive pair of the strictly increasing
// parameters, as editing::cut gives them.
std::vector<editing::Piece> cut(const KnotVector& knots, std::span<const Point3D> poles,
                                std::span<const double> weights, PoleLayout layout, std::span<const double> parameters);

}  // namespace tavrilon::reference
