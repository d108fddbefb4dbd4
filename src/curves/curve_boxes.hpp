#pragma once
// Axis-aligned boxes of curves: the tight boxes of whole circles and ellipses
// and of their arcs, of parabola and hyperbola pieces, the box of a B-spline
// curve's poles, and the box of any curve over a parameter range. Minimum and
// maximum ignore NaN throughout.

#include <array>
#include <optional>
#include <utility>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/parabola.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "curves/curve_variant.hpp"
#include "values/bounding_box_3d.hpp"

namespace tavrilon {

// The whole curve without a range, else its arc over [range.first, range.second].
BoundingBox3D circle_box(const Circle3D& circle, std::optional<std::pair<double, double>> range = std::nullopt);
BoundingBox3D ellipse_box(const Ellipse3D& ellipse, std::optional<std::pair<double, double>> range = std::nullopt);

// The box of the points at t0 and t1 and at each candidate strictly between.
BoundingBox3D box_through(const Parabola3D& parabola, const std::array<double, 3>& candidates, double t0, double t1);
BoundingBox3D box_through(const Hyperbola3D& hyperbola, const std::array<double, 3>& candidates, double t0, double t1);

// The box of the poles (it holds the curve: every weight is positive);
// nothing for a curve without poles.
std::optional<BoundingBox3D> bounding_box(const BSplineCurve3D& curve);
// The whole-curve box of a circle or an ellipse.
BoundingBox3D bounding_box(const Circle3D& circle);
BoundingBox3D bounding_box(const Ellipse3D& ellipse);

// A box holding the curve's points for parameters in [first, last] and the
// point at `first`. For a B-spline, partly covered spans contribute their
// restricted Bézier points and wholly covered spans the poles that act on
// them; allocates nothing.
BoundingBox3D range_box(const BSplineCurve3D& curve, double first, double last);
BoundingBox3D range_box(const Curve3D& curve, double first, double last);

}  // namespace tavrilon
