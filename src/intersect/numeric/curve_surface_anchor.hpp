#pragma once
// Where a curve × surface hit of a family is reported: a curve that keeps one
// distance from the surface (within what doubles resolve) over a stretch, a
// line lying in a plane or a circle on a cylinder, meets it anywhere along
// that stretch, and the search finds it wherever its pieces or its window
// happen to start. A family that reaches the curve's base parameter (a line's
// origin, a circle's 0, the start of a bounded range) is reported there, so
// that the answer depends on neither the window nor the units.

#include <vector>

#include "curves/curve_arg.hpp"
#include "intersect/numeric/curve_surface.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// The hits (ascending by curve parameter, one per contact run) with the hit
// of a family that reaches the base parameter moved there: the nearest hit on
// either side of it (across the seam of a closed curve too), when the
// distance at the base and at probes all the way between equals the hit's.
// Two such neighbours are one family, reported once. Ascending on return.
std::vector<CurveSurfaceHit> anchored_at_base(const CurveArg& curve, const Surface& surface,
                                              std::vector<CurveSurfaceHit> hits, const Tolerance& tol);

}  // namespace tavrilon
