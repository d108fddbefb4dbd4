#include "bspline/fitting/band_lu.hpp"

namespace tavrilon {

std::vector<double> collocation_band(const BasisTable& table) {
    const std::size_t n = table.rows();
    const std::size_t l = table.order() - 2;
    const std::size_t w = 2 * l + 1;
    std::vector<double> band(n * w, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t first = table.first_pole(i);
        const auto v = table.values(i);
        for (std::size_t k = 0; k < v.size(); ++k) {
            const std::size_t j = first + k;
            // |j - i| <= l, written without signed arithmetic.
            if (j + l >= i && j <= i + l) band[i * w + l + j - i] = v[k];
        }
    }
    return band;
}

void factor_band(std::span<double> band, std::size_t half_width) {
    const std::size_t l = half_width;
    const std::size_t w = 2 * l + 1;
    const std::size_t n = band.size() / w;
    // Entry (i, j) of the band.
    const auto at = [&](std::size_t i, std::size_t j) -> double& { return band[i * w + l + j - i]; };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t e = k + l + 1 < n ? k + l + 1 : n;
        const double r = 1.0 / at(k, k);
        for (std::size_t i = k + 1; i < e; ++i) {
            const double m = at(i, k) * r;
            at(i, k) = m;
            if (m == 0.0) continue;
            for (std::size_t j = k + 1; j < e; ++j) at(i, j) -= at(k, j) * m;
        }
    }
}

void substitute_band(std::span<const double> band, std::size_t half_width, std::span<Point3D> points) {
    const std::size_t l = half_width;
    const std::size_t w = 2 * l + 1;
    const std::size_t n = points.size();
    const auto at = [&](std::size_t i, std::size_t j) { return band[i * w + l + j - i]; };
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = i + l + 1 < n ? i + l + 1 : n;
        const Point3D b = points[i];
        for (std::size_t r = i + 1; r < e; ++r) {
            const double m = at(r, i);
            if (m == 0.0) continue;
            points[r].x -= m * b.x;
            points[r].y -= m * b.y;
            points[r].z -= m * b.z;
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t e = i + l + 1 < n ? i + l + 1 : n;
        Point3D s = points[i];
        for (std::size_t j = i + 1; j < e; ++j) {
            const double u = at(i, j);
            s.x -= u * points[j].x;
            s.y -= u * points[j].y;
            s.z -= u * points[j].z;
        }
        const double r = 1.0 / at(i, i);
        points[i] = {s.x * r, s.y * r, s.z * r};
    }
}

}  // namespace tavrilon
