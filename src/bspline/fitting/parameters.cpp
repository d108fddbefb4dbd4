/*
 * Turns distances between consecutive points into normalised parameters, and checks that a
 * parameter list increases strictly. Steps are summed at plain scale first; only a non-finite
 * total triggers a check of the points and a second, scaled pass.
 */
#include "bspline/fitting/parameters.hpp"

namespace tavrilon {

namespace {

bool all_finite(std::span<const Point3D> points) {
    for (const Point3D& q : points) {
        if (!is_finite(q)) return false;
    }
    return true;
}

}  // namespace

std::expected<std::vector<double>, BSplineConstructionError> point_parameters(std::span<const Point3D> points,
                                                                              Parametrization parametrization) {
    using E = BSplineConstructionError;
    const std::size_t n = points.size();
    if (n <= 1) {
        if (!all_finite(points)) return std::unexpected(E::NonFinitePoint);
        return std::vector<double>{1.0};
    }
    std::vector<double> t(n);
    t[0] = 0.0;
    double s = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double c = distance(points[k - 1], points[k]);
        if (c <= COINCIDENCE_DISTANCE) {
            // The whole run is scanned here so that a non-finite point anywhere takes precedence
            // over a coincident pair found earlier.
            return std::unexpected(all_finite(points) ? E::CoincidentPoints : E::NonFinitePoint);
        }
        s += parametrization == Parametrization::Centripetal ? std::sqrt(c) : c;
        t[k] = s;
    }
    // A non-finite point makes the total NaN or infinite, and so does an
    // overflow between finite points.
    if (!is_finite(s)) {
        if (!all_finite(points)) return std::unexpected(E::NonFinitePoint);
        // The points are finite, so the total overflowed; restarting from zero overwrites every
        // t[k] after the first.
        s = 0.0;
        for (std::size_t k = 1; k < n; ++k) {
            s += scaled_parameter_step(points[k - 1], points[k], parametrization);
            t[k] = s;
        }
    }
    const double r = 1.0 / s;
    for (std::size_t k = 1; k < n; ++k) t[k] *= r;
    // s times its rounded reciprocal can miss 1 slightly, so the end is set exactly.
    t[n - 1] = 1.0;
    return t;
}

std::expected<void, BSplineConstructionError> require_increasing(std::span<const double> parameters) {
    // Lists of zero or one parameter pass, as there is no pair to compare.
    for (std::size_t k = 1; k < parameters.size(); ++k) {
        if (parameters[k] <= parameters[k - 1]) return std::unexpected(BSplineConstructionError::CoincidentPoints);
    }
    return {};
}

}  // namespace tavrilon
