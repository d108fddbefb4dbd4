#include "bspline/fitting/interpolation.hpp"

#include "bspline/fitting/knot_placement.hpp"

namespace tavrilon {

Fit interpolated(std::span<const Point3D> points, std::span<const double> parameters, std::size_t degree) {
    Fit fit{averaged_knots(parameters, degree), {}};
    const BasisTable table(fit.knots, degree, parameters);
    fit.poles = interpolation(table, 1, [&](std::size_t, std::size_t k) { return points[k]; });
    return fit;
}

}  // namespace tavrilon
