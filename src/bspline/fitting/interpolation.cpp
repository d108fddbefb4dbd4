/*
 * Fits one curve through points in a fixed order: strictly increasing parameters are checked
 * first, then averaged into knots, and both feed the basis table that the poles are solved on.
 */
#include "bspline/fitting/interpolation.hpp"

#include "bspline/fitting/knot_placement.hpp"
#include "bspline/fitting/parameters.hpp"

namespace tavrilon {

std::expected<Fit, BSplineConstructionError> interpolated(std::span<const Point3D> points,
                                                          std::span<const double> parameters, std::size_t degree) {
    if (auto ok = require_increasing(parameters); !ok) return std::unexpected(ok.error());
    Fit fit{averaged_knots(parameters, degree), {}};
    const BasisTable table(fit.knots, degree, parameters);
    // One line only, so the sampler ignores its line index.
    fit.poles = interpolation(table, 1, [&](std::size_t, std::size_t k) { return points[k]; });
    return fit;
}

}  // namespace tavrilon
