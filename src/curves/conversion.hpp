#pragma once
// Exact B-spline forms of the analytic curves: whole circles and ellipses as
// periodic rational quadratics over [0, 2π], and any finite parameter range of
// an elementary curve as a clamped B-spline (linear for lines, polynomial
// quadratic for parabolas, rational quadratic for the others). A pole or weight
// that would not be a finite double gives NotRepresentable.

#include <expected>
#include <variant>

#include "curves/analytic/conic_bspline.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "curves/conversion_error.hpp"
#include "curves/curve_variant.hpp"
#include "curves/trimmed_curve.hpp"
#include "values/frame.hpp"

namespace tavrilon {

// The planar net mapped into the frame: (px, py) goes to
// O + (px·scale_x)·x + (py·scale_y)·y.
std::expected<BSplineCurve3D, BSplineConversionError> place(PlaneNet net, const Frame3D& frame, double scale_x,
                                                            double scale_y);

// The whole curve, periodic; NotRepresentable when a pole overflows.
std::expected<BSplineCurve3D, BSplineConversionError> to_bspline(const Circle3D& circle);
std::expected<BSplineCurve3D, BSplineConversionError> to_bspline(const Ellipse3D& ellipse);

// The range [first, last] of the curve, clamped. A circle or ellipse range of
// a full turn ends on an exact copy of its first pole.
std::expected<BSplineCurve3D, BSplineConversionError> bspline_range(const Line3D& line, double first, double last);
std::expected<BSplineCurve3D, BSplineConversionError> bspline_range(const ElementaryCurve& curve, double first,
                                                                    double last);

// The trimmed piece of an elementary basis over its range, the range checked
// again as a trimmed elementary curve checks it. A B-spline basis is not
// served here (its piece is an extraction).
using TrimmedConversionError = std::variant<TrimmedCurveConstructionError, BSplineConversionError>;
std::expected<BSplineCurve3D, TrimmedConversionError> elementary_piece_to_bspline(const ElementaryCurve& basis,
                                                                                  double first, double last);

// The exact B-spline of a trimmed curve over its range: the clamped piece of
// an elementary basis, the extracted piece of a B-spline basis.
using TrimmedToBSplineError = std::variant<TrimmedCurveConstructionError, BSplineSplitError, BSplineConversionError>;
std::expected<BSplineCurve3D, TrimmedToBSplineError> trimmed_to_bspline(const TrimmedCurve3D& curve);

}  // namespace tavrilon
