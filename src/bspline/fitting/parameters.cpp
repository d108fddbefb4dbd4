#include "bspline/fitting/parameters.hpp"

namespace tavrilon {

std::expected<std::vector<double>, BSplineConstructionError> point_parameters(std::span<const Point3D> points,
                                                                              Parametrization parametrization) {
    const std::size_t n = points.size();
    for (const Point3D& q : points) {
        if (!is_finite(q)) return std::unexpected(BSplineConstructionError::NonFinitePoint);
    }
    if (n <= 1) return std::vector<double>{1.0};
    std::vector<double> t(n);
    t[0] = 0.0;
    double s = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double c = distance(points[k - 1], points[k]);
        if (c <= COINCIDENCE_DISTANCE) return std::unexpected(BSplineConstructionError::CoincidentPoints);
        s += parametrization == Parametrization::Centripetal ? std::sqrt(c) : c;
        t[k] = s;
    }
    if (!is_finite(s)) {
        s = 0.0;
        for (std::size_t k = 1; k < n; ++k) {
            s += scaled_parameter_step(points[k - 1], points[k], parametrization);
            t[k] = s;
        }
    }
    const double r = 1.0 / s;
    for (std::size_t k = 1; k < n; ++k) t[k] *= r;
    t[n - 1] = 1.0;
    return t;
}

std::expected<void, BSplineConstructionError> require_increasing(std::span<const double> parameters) {
    for (std::size_t k = 1; k < parameters.size(); ++k) {
        if (parameters[k] <= parameters[k - 1]) return std::unexpected(BSplineConstructionError::CoincidentPoints);
    }
    return {};
}

}  // namespace tavrilon
