/*
 * Builds AᵀA directly in its packed lower band, factors it in place and solves for the poles
 * without forming a dense matrix. One buffer passes through the steps: normal_band fills it,
 * factor_symmetric_band overwrites it with L, and substitute_symmetric_band only reads it, so one
 * factorisation can serve several right-hand sides. Substitution divides by the diagonal, so
 * factorisation must have returned true first.
 */
#include "bspline/fitting/band_cholesky.hpp"

#include <cmath>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Smallest pivot relative to the largest diagonal entry that still counts.
constexpr double PIVOT_RATIO = 1e-12;

}  // namespace

std::vector<double> normal_band(const BasisTable& table, std::size_t pole_count) {
    const std::size_t p = table.order() - 1;
    const std::size_t w = p + 1;
    std::vector<double> band(pole_count * w, 0.0);
    for (std::size_t i = 0; i < table.rows(); ++i) {
        const std::size_t d = table.first_pole(i);
        const auto v = table.values(i);
        for (std::size_t j = 0; j <= p && d + j < pole_count; ++j) {
            // Pole d + j gives the matrix row and d + c the column. With p = 3, d = 2 and j = 3
            // the offset is 5 * 4 + 0 = 20, so c = 0 lands on column 2 and c = 3 on the diagonal.
            double* row = band.data() + (d + j) * w + p - j;  // column d at position p - j
            for (std::size_t c = 0; c <= j; ++c) row[c] += v[c] * v[j];
        }
    }
    return band;
}

bool factor_symmetric_band(std::span<double> band, std::size_t half_width) {
    const std::size_t p = half_width;
    const std::size_t w = p + 1;
    const std::size_t n = band.size() / w;
    // Entry (r, c), c <= r <= c + p.
    const auto at = [&](std::size_t r, std::size_t c) -> double& { return band[r * w + p + c - r]; };
    double dmax = 0.0;
    for (std::size_t j = 0; j < n; ++j) dmax = max_ignoring_nan(dmax, at(j, j));
    // Taken before the loop, which overwrites the diagonal with square roots. An all-zero matrix
    // gives 0 here and is still refused, because the test is v <= floor.
    const double floor = PIVOT_RATIO * dmax;
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t start = j > p ? j - p : 0;
        for (std::size_t k = start; k <= j; ++k) {
            double v = at(j, k);
            for (std::size_t q = start; q < k; ++q) v -= at(j, q) * at(k, q);
            if (k == j) {
                // On refusal the rows before j already hold L, so the band is no longer M.
                if (std::isnan(v) || v <= floor) return false;
                at(j, j) = std::sqrt(v);
            } else {
                at(j, k) = v / at(k, k);
            }
        }
    }
    return true;
}

void substitute_symmetric_band(std::span<const double> band, std::size_t half_width, std::span<Point3D> points) {
    const std::size_t p = half_width;
    const std::size_t w = p + 1;
    const std::size_t n = points.size();
    const auto at = [&](std::size_t r, std::size_t c) { return band[r * w + p + c - r]; };
    for (std::size_t i = 0; i < n; ++i) {
        Point3D s = points[i];
        for (std::size_t k = i > p ? i - p : 0; k < i; ++k) {
            const double l = at(i, k);
            s.x -= l * points[k].x;
            s.y -= l * points[k].y;
            s.z -= l * points[k].z;
        }
        const double r = 1.0 / at(i, i);
        points[i] = {s.x * r, s.y * r, s.z * r};
    }
    for (std::size_t i = n; i-- > 0;) {
        Point3D s = points[i];
        // Column i of L serves as row i of Lᵀ and reaches at most p rows down.
        const std::size_t e = i + p + 1 < n ? i + p + 1 : n;
        for (std::size_t r = i + 1; r < e; ++r) {
            const double l = at(r, i);
            s.x -= l * points[r].x;
            s.y -= l * points[r].y;
            s.z -= l * points[r].z;
        }
        const double r = 1.0 / at(i, i);
        points[i] = {s.x * r, s.y * r, s.z * r};
    }
}

}  // namespace tavrilon
