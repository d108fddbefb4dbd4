#pragma once
// Least-squares fit of a given number of poles to data on a basis table,
// written once over a sampler: one line for a curve, every row or column for
// a point grid. One factorisation of the normal equations serves all lines.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "point.hpp"

namespace tavrilon {

// `line_count` x `pole_count` poles, line after line, minimising the squared
// distances between each line's data (`point(line, row)`) and the fit at the
// table's parameters. Nothing when the normal matrix is refused by its
// factorisation or a pole comes out non-finite. Poles are not pinned to the
// end points.
template <class Sampler>
std::optional<std::vector<Point3D>> least_squares(const BasisTable& table, std::size_t pole_count,
                                                  std::size_t line_count, Sampler&& point) {
    const std::size_t p = table.order() - 1;
    std::vector<double> band = normal_band(table, pole_count);
    if (!factor_symmetric_band(band, p)) return std::nullopt;
    std::vector<Point3D> poles(line_count * pole_count);
    for (std::size_t line = 0; line < line_count; ++line) {
        const std::span<Point3D> rhs(poles.data() + line * pole_count, pole_count);
        for (std::size_t i = 0; i < table.rows(); ++i) {
            const std::size_t d = table.first_pole(i);
            const auto v = table.values(i);
            const Point3D q = point(line, i);
            for (std::size_t j = 0; j <= p && d + j < pole_count; ++j) {
                rhs[d + j].x += v[j] * q.x;
                rhs[d + j].y += v[j] * q.y;
                rhs[d + j].z += v[j] * q.z;
            }
        }
        substitute_symmetric_band(band, p, rhs);
    }
    for (const Point3D& q : poles) {
        if (!is_finite(q)) return std::nullopt;
    }
    return poles;
}

}  // namespace tavrilon
