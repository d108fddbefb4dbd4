/*
 * Fits curves to a sequence of points by interpolation, by least squares with a chosen pole count,
 * or by a search under a deviation bound. Each entry point checks its arguments, derives one
 * parameter per point, solves for knots and poles, and wraps the resulting Fit as a curve.
 * Parameters are computed once per call and shared by the solves that follow, so point i and
 * parameter i must stay paired. The bounded search falls back on the same interpolation helper as
 * the direct route.
 */
#include "curves/bspline/bspline_fitting.hpp"

#include <utility>
#include <vector>

#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/fit_within.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/least_squares.hpp"

namespace tavrilon {

namespace {

using E = BSplineConstructionError;

bool degree_in_range(std::size_t degree) { return degree >= 1 && degree <= MAX_BSPLINE_DEGREE; }

// The curve of a fit; its parts are consistent by construction.
BSplineCurve3D curve_of(std::size_t degree, Fit fit) {
    // Must run before the next statement, which moves the flat knots out of the fit.
    CompressedKnots distinct = compress_knots(fit.knots);
    KnotVector knots = KnotVector::from_validated(degree, std::move(distinct.knots), std::move(distinct.multiplicities),
                                                  std::move(fit.knots), false);
    // The absent weights make the curve non-rational, as the false above makes its knots
    // non-periodic.
    return BSplineCurve3D::from_parts(std::move(knots), std::move(fit.poles), std::nullopt);
}

std::expected<BSplineCurve3D, E> interpolating_curve(std::span<const Point3D> points,
                                                     std::span<const double> parameters, std::size_t degree) {
    auto fit = interpolated(points, parameters, degree);
    if (!fit) return std::unexpected(fit.error());
    return curve_of(degree, std::move(*fit));
}

}  // namespace

std::expected<BSplineCurve3D, BSplineConstructionError> interpolate_curve(std::span<const Point3D> points,
                                                                          std::size_t degree,
                                                                          Parametrization parametrization) {
    if (points.size() < 2) return std::unexpected(E::TooFewPoints);
    if (!degree_in_range(degree)) return std::unexpected(E::DegreeOutOfRange);
    // The size check above keeps this subtraction from wrapping at zero. With 4 points the highest
    // degree accepted is 3.
    if (degree > points.size() - 1) return std::unexpected(E::DegreeTooHighForPoints);
    auto parameters = point_parameters(points, parametrization);
    if (!parameters) return std::unexpected(parameters.error());
    return interpolating_curve(points, *parameters, degree);
}

std::expected<BSplineCurve3D, BSplineConstructionError> approximate_curve(std::span<const Point3D> points,
                                                                          std::size_t degree, std::size_t pole_count,
                                                                          Parametrization parametrization) {
    if (points.size() < 2) return std::unexpected(E::TooFewPoints);
    if (!degree_in_range(degree)) return std::unexpected(E::DegreeOutOfRange);
    // A pole count of 0 counts as 0, not as -1: the degree (>= 1) exceeds it.
    if (pole_count == 0 || degree > pole_count - 1) return std::unexpected(E::DegreeTooHighForPoints);
    // Equality passes: 5 points may be fitted with 5 poles, but not with 6.
    if (pole_count > points.size()) return std::unexpected(E::TooManyPoles);
    auto parameters = point_parameters(points, parametrization);
    if (!parameters) return std::unexpected(parameters.error());
    // The points form a single row, so the callback ignores its first index.
    auto fit = least_squares_fit(*parameters, pole_count, degree, 1,
                                 [&](std::size_t, std::size_t i) { return points[i]; });
    if (!fit) return std::unexpected(E::PoleCountMismatch);
    return curve_of(degree, std::move(*fit));
}

std::expected<BSplineCurve3D, BSplineConstructionError> approximate_curve_within(std::span<const Point3D> points,
                                                                                 std::size_t degree,
                                                                                 double max_deviation,
                                                                                 Parametrization parametrization) {
    if (points.size() < 2) return std::unexpected(E::TooFewPoints);
    if (!degree_in_range(degree)) return std::unexpected(E::DegreeOutOfRange);
    // The fallback at the end interpolates with one pole per point, so the degree is held to the
    // same limit as there.
    if (degree > points.size() - 1) return std::unexpected(E::DegreeTooHighForPoints);
    auto parameters = point_parameters(points, parametrization);
    if (!parameters) return std::unexpected(parameters.error());
    const auto fit = [&](std::size_t knot_count, const BasisTable& table,
                         std::span<double> deviations) -> FitCallback::Result {
        // The pole count follows from the flat knots: 10 knots at degree 3 leave 6 poles.
        auto poles = least_squares(table, knot_count - degree - 1, 1, IllConditioned::Refuse,
                                   [&](std::size_t, std::size_t i) { return points[i]; });
        if (poles) {
            // Measured at the point's own parameter, not at the nearest place on the curve, so it
            // can overstate the true gap. Without poles the deviations stay unwritten.
            for (std::size_t i = 0; i < points.size(); ++i) deviations[i] = distance(points[i], table.point(i, *poles));
        }
        return poles;
    };
    if (auto found = fit_within(FitSearch{*parameters, degree, fit, max_deviation})) {
        return curve_of(degree, std::move(*found));
    }
    // Reuses the parameters already computed; an error from the interpolation still reaches the
    // caller.
    return interpolating_curve(points, *parameters, degree);
}

}  // namespace tavrilon
