#pragma once
// Discretization entries: whole circles, ellipses and B-spline curves, and any
// curve over a parameter range (the trimmed curves).

#include <cstdint>

#include "curves/curve_variant.hpp"
#include "curves/trimmed_curve.hpp"
#include "discretization/collect.hpp"
#include "discretization/criteria.hpp"
#include "discretization/discretization.hpp"

namespace tavrilon {

namespace discretization {

// The runs of the held curve over [first, last].
void for_each_run(const Curve3D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);
void for_each_run(const Curve2D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point2D>& sink, double first, double last);

// The polyline of the curve over [first, last] (first < last). A closed range
// has three segments at least and ends with a copy of its first point; an open
// one ends with the curve point at `last`. A result too large to hold raises
// std::bad_alloc.
Discretization3D collect(const Curve3D& curve, bool closed, const DiscretizationCriteria& criteria, double first,
                         double last);
Discretization2D collect(const Curve2D& curve, bool closed, const DiscretizationCriteria& criteria, double first,
                         double last);

}  // namespace discretization

// Whole circles and ellipses, closed over [0, 2π].
Discretization3D discretize(const Circle3D& circle, const DiscretizationCriteria& criteria);
Discretization3D discretize(const Ellipse3D& ellipse, const DiscretizationCriteria& criteria);
Discretization2D discretize(const Circle2D& circle, const DiscretizationCriteria& criteria);
// The curve over its domain, closed when it is periodic.
Discretization3D discretize(const BSplineCurve3D& curve, const DiscretizationCriteria& criteria);
// The basis over the range; closed when the basis has a period P and the range
// spans at least P·0.999999999999.
Discretization3D discretize(const TrimmedCurve3D& curve, const DiscretizationCriteria& criteria);
// Closed when the basis is a circle and the range spans at least
// 6.283185307173303 (2π·0.999999999999).
Discretization2D discretize(const TrimmedCurve2D& curve, const DiscretizationCriteria& criteria);

}  // namespace tavrilon
