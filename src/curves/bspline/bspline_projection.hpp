#pragma once
// The pieces of B-spline curve projection: the scan of one span for the
// stationary points of the distance to a point, and the objective that the
// Newton refinement of each stationary point minimises.

#include <span>
#include <vector>

#include "bspline/homogeneous.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "math/newton_min_1d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// What scanning one span [t0, t1] for a point tells about its ends.
struct SpanEnds {
    double start_distance = 0.0;  // |C(t0) - P|
    double end_distance = 0.0;    // |C(t1) - P|
    bool rising_at_start = false;  // the distance does not fall leaving t0
    bool falling_at_end = false;   // the distance does not rise reaching t1
};

// Scans the span [t0, t1] for stationary points of the distance to `point`,
// appending the refined parameters to `candidates`. The span's Bezier points
// are those of the span holding its midpoint.
SpanEnds scan_span(const BSplineCurve3D& curve, Point3D point, std::vector<double>& candidates, double t0, double t1);
// The same for a span whose homogeneous Bezier points (p + 1) are given.
SpanEnds scan_span(const BSplineCurve3D& curve, std::span<const HomogeneousPoint> bezier, Point3D point,
                   std::vector<double>& candidates, double t0, double t1);

// Half the squared distance to `point` with its first two derivatives at x;
// at or above `upper` the curve is evaluated just below x.
Jet1D refine_projection(const BSplineCurve3D& curve, double x, Point3D point, double upper);

}  // namespace tavrilon
