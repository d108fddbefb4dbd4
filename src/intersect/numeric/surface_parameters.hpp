#pragma once
// The surface parameters a curve × surface hit reports: inside the surface's
// domain (a periodic direction reduced into [start, start + period), where
// the period's end is its start), and exactly on an end of a direction (a
// seam, an edge, a pole) wherever putting them there moves the surface's
// point by no more than doubles resolve or the search resolves hits to. At a
// pole, where one direction collapses to a point, the other direction's start
// is reported.

#include <span>

#include "intersect/numeric/curve_surface.hpp"
#include "surfaces/surface.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

// Each hit's (u, v) brought inside the domain and onto ends within that; an
// end is not taken where it would put the surface's point farther than
// confusion from the hit's.
void report_parameters(const Surface& surface, std::span<CurveSurfaceHit> hits, const Tolerance& tol);

}  // namespace tavrilon
