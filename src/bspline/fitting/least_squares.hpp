#pragma once
// Least-squares fit of a given number of poles to data on a basis table,
// written once over a sampler: one line for a curve, every row or column for
// a point grid. One factorisation serves all lines: the normal equations by
// Cholesky, or, when their pivot test fails and the caller asks for it, the
// observation matrix by Givens rotations, which does not square its condition
// number. `least_squares_fit` also places the knots for a pole count asked for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "bspline/fitting/band_cholesky.hpp"
#include "bspline/fitting/band_qr.hpp"
#include "bspline/fitting/basis_table.hpp"
#include "bspline/fitting/interpolation.hpp"
#include "bspline/fitting/knot_placement.hpp"
#include "values/point.hpp"

namespace tavrilon {

// What a fit does when the normal equations fail their pivot test.
enum class IllConditioned : std::uint8_t {
    // Give nothing. The fewest-poles searches and the spread knots of
    // least_squares_fit do: such poles are barely determined by the data,
    // and other knots remain to be tried.
    Refuse,
    // Solve through the observation matrix; nothing only when it is
    // rank-deficient. The last knots least_squares_fit tries do.
    SolveStably,
};

// `line_count` x `pole_count` poles, line after line, minimising the squared
// distances between each line's data (`point(line, row)`) and the fit at the
// table's parameters. Nothing when the system is refused (see IllConditioned)
// or a pole comes out non-finite. Poles are not pinned to the end points.
template <class Sampler>
std::optional<std::vector<Point3D>> least_squares(const BasisTable& table, std::size_t pole_count,
                                                  std::size_t line_count, IllConditioned ill_conditioned,
                                                  Sampler&& point) {
    const std::size_t p = table.order() - 1;
    std::vector<Point3D> poles(line_count * pole_count);
    std::vector<double> band = normal_band(table, pole_count);
    if (factor_symmetric_band(band, p)) {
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
    } else {
        if (ill_conditioned == IllConditioned::Refuse) return std::nullopt;
        const BandQr qr(table, pole_count);
        if (!qr.full_rank()) return std::nullopt;
        for (std::size_t line = 0; line < line_count; ++line) {
            qr.solve([&](std::size_t i) { return point(line, i); },
                     std::span<Point3D>(poles.data() + line * pole_count, pole_count));
        }
    }
    for (const Point3D& q : poles) {
        if (!is_finite(q)) return std::nullopt;
    }
    return poles;
}

// The knots and the `line_count` x `pole_count` poles of a least-squares fit
// of the lines' data at `parameters` (see least_squares). The knots are
// spread over the parameters while their normal equations pass the pivot
// test. Near one pole per data point spread knots drift against the data and
// leave some pole barely determined, whatever the solver: there they are
// averaged over evenly chosen parameters, which keep the system as well
// conditioned as interpolating the data at those parameters. Nothing only
// when that system is rank-deficient too, or a pole comes out non-finite.
template <class Sampler>
std::optional<Fit> least_squares_fit(std::span<const double> parameters, std::size_t pole_count, std::size_t degree,
                                     std::size_t line_count, Sampler&& point) {
    std::vector<double> knots = approximation_knots(parameters, pole_count, degree);
    auto poles = least_squares(BasisTable(knots, degree, parameters), pole_count, line_count, IllConditioned::Refuse,
                               point);
    if (!poles) {
        knots = evenly_averaged_knots(parameters, pole_count, degree);
        poles = least_squares(BasisTable(knots, degree, parameters), pole_count, line_count,
                              IllConditioned::SolveStably, point);
    }
    if (!poles) return std::nullopt;
    return Fit{std::move(knots), std::move(*poles)};
}

}  // namespace tavrilon
