#pragma once
// B-spline curves fitted to points: interpolation, least squares with a given
// pole count, and the fewest poles within a deviation bound. Every result is
// clamped, non-rational and non-periodic on the domain [0, 1].
//
// The checks come in this order: point count, degree range, degree against the
// pole count, requested poles against the points, non-finite points, coincident
// consecutive points, and a least-squares system that cannot be solved.

#include <cstddef>
#include <expected>
#include <span>

#include "bspline/bspline_errors.hpp"
#include "bspline/fitting/parameters.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "values/point.hpp"

namespace tavrilon {

// One pole per point; the curve passes through every point at its parameter
// and starts and ends exactly at the first and last points.
std::expected<BSplineCurve3D, BSplineConstructionError> interpolate_curve(std::span<const Point3D> points,
                                                                          std::size_t degree,
                                                                          Parametrization parametrization);

// `pole_count` poles minimising the squared distances to the points at their
// parameters. A system singular to working precision, or poles that overflow,
// give PoleCountMismatch.
std::expected<BSplineCurve3D, BSplineConstructionError> approximate_curve(std::span<const Point3D> points,
                                                                          std::size_t degree, std::size_t pole_count,
                                                                          Parametrization parametrization);

// The fewest poles found that keep every point within `max_deviation` of the
// curve at its parameter; the interpolating curve when no fit is found (also
// for a negative or NaN bound).
std::expected<BSplineCurve3D, BSplineConstructionError> approximate_curve_within(std::span<const Point3D> points,
                                                                                 std::size_t degree,
                                                                                 double max_deviation,
                                                                                 Parametrization parametrization);

}  // namespace tavrilon
