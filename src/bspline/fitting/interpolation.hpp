#pragma once
// Global interpolation on averaged knots: one run of points, or every line of
// one direction of a point grid on a shared basis table (one factorisation
// serves all lines).

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "bspline/fitting/band_lu.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Flat knots and poles of a fit.
struct Fit {
    std::vector<double> knots;
    std::vector<Point3D> poles;
};

// The curve of degree p (1 <= p <= n - 1) through n points at their
// parameters: averaged knots, the banded collocation system, and the end poles
// set to the end points exactly. Parameters that do not increase strictly
// would make the system singular: CoincidentPoints.
std::expected<Fit, BSplineConstructionError> interpolated(std::span<const Point3D> points,
                                                          std::span<const double> parameters, std::size_t degree);

// The poles of `line_count` lines through their points on one square table,
// line after line; `point(line, k)` gives data point k of a line. Each line's
// end poles are its end points exactly.
template <class Sampler>
std::vector<Point3D> interpolation(const BasisTable& table, std::size_t line_count, Sampler&& point) {
    const std::size_t n = table.rows();
    const std::size_t l = table.order() - 2;
    std::vector<double> band = collocation_band(table);
    factor_band(band, l);
    std::vector<Point3D> poles(line_count * n);
    for (std::size_t line = 0; line < line_count; ++line) {
        const std::span<Point3D> row(poles.data() + line * n, n);
        for (std::size_t k = 0; k < n; ++k) row[k] = point(line, k);
        substitute_band(band, l, row);
        if (n > 0) {
            row[0] = point(line, 0);
            row[n - 1] = point(line, n - 1);
        }
    }
    return poles;
}

}  // namespace tavrilon
