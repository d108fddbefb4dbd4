#pragma once
// Whether a point and a traced segment lie on one sheet of each surface: a
// surface that folds back or passes through itself brings branches of
// different sheets close together, or across each other, without their
// being one curve.

#include "intersect/marching/march_limits.hpp"
#include "intersect/marching/surface_meet.hpp"
#include "intersect/marching/traced_curves.hpp"
#include "surfaces/surface.hpp"
#include "values/point.hpp"

namespace tavrilon {

// The share of the way from p0 to p1 at which p's foot on their chord lies,
// within [0, 1].
double chord_share(Point3D p, Point3D p0, Point3D p1) noexcept;

// Whether each surface joins p, at parameters `at`, to the point of the
// segment p0 → p1 beside it (the parameters taken as linear between its
// ends) without folding back between them: the surface's point halfway in
// the parameters lies within the distance of the two (and the confusion) of
// their middle. On one smooth sheet it lies off by the curvature times the
// square of that distance.
bool on_one_sheet(const Surface& a, const Surface& b, Point3D p, const ParamQuad& at, const TracedPoint& p0,
                  const TracedPoint& p1, const MarchLimits& limits);

}  // namespace tavrilon
