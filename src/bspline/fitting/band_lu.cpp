#include "bspline/fitting/band_lu.hpp"

#include <cstddef>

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
    // Row i's entry in column j is diag(i)[j - i]: the rows shift by w - 1
    // between consecutive pivots, so entry (i, k) is diag(i)[k - i].
    double* a = band.data();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t e = k + l + 1 < n ? k + l + 1 : n;
        const double* pivot_row = a + k * w + l;  // pivot_row[j - k] = (k, j)
        const double r = 1.0 / pivot_row[0];
        for (std::size_t i = k + 1; i < e; ++i) {
            double* row = a + i * w + l;  // row[j - i] = (i, j), j - i may be negative
            const std::ptrdiff_t off = static_cast<std::ptrdiff_t>(k) - static_cast<std::ptrdiff_t>(i);
            const double m = row[off] * r;
            row[off] = m;
            if (m == 0.0) continue;
            for (std::size_t j = k + 1; j < e; ++j) {
                row[static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(i)] -= pivot_row[j - k] * m;
            }
        }
    }
}

void substitute_band(std::span<const double> band, std::size_t half_width, std::span<Point3D> points) {
    const std::size_t l = half_width;
    const std::size_t w = 2 * l + 1;
    const std::size_t n = points.size();
    const double* a = band.data();
    Point3D* x = points.data();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = i + l + 1 < n ? i + l + 1 : n;
        const Point3D b = x[i];
        for (std::size_t r = i + 1; r < e; ++r) {
            // (r, i) sits l - (r - i) into row r.
            const double m = a[r * w + l - (r - i)];
            if (m == 0.0) continue;
            x[r].x -= m * b.x;
            x[r].y -= m * b.y;
            x[r].z -= m * b.z;
        }
    }
    for (std::size_t i = n; i-- > 0;) {
        const std::size_t e = i + l + 1 < n ? i + l + 1 : n;
        const double* row = a + i * w + l;  // row[j - i] = (i, j)
        Point3D s = x[i];
        for (std::size_t j = i + 1; j < e; ++j) {
            const double u = row[j - i];
            s.x -= u * x[j].x;
            s.y -= u * x[j].y;
            s.z -= u * x[j].z;
        }
        const double r = 1.0 / row[0];
        x[i] = {s.x * r, s.y * r, s.z * r};
    }
}

}  // namespace tavrilon
