#pragma once
// The points of a surface over a grid of parameters. The analytic surfaces
// of revolution take the sine and cosine of each grid value once rather than
// at every point; the points are those of eval_point to the bit.

#include <span>

#include "surfaces/surface.hpp"
#include "values/point.hpp"

namespace tavrilon {

// out[us.size() * i + j] = s.eval_point(us[j], vs[i]); `out` holds
// us.size() * vs.size() points.
void grid_points(const Surface& s, std::span<const double> us, std::span<const double> vs, std::span<Point3D> out);

}  // namespace tavrilon
