/*
 * Converts between the flat pole layout and separate homogeneous rows, and finds knot spans.
 * rows_of multiplies weights in, an edit changes the length of the rows, and cartesian divides the
 * weights out again and restores the layout. Both conversions use the same index formula, (o·n +
 * j)·g + e, with the row length n before the edit and h after it.
 */
#include "reference_rows.hpp"

namespace tavrilon::reference {

std::vector<Row> rows_of(std::span<const Point3D> poles, std::span<const double> weights, PoleLayout layout) {
    const std::size_t g = layout.group_width();
    const std::size_t n = poles.size() / layout.rows;
    std::vector<Row> rows(layout.rows, Row(n));
    for (std::size_t i = 0; i < poles.size(); ++i) {
        // With 3 rows in a group of g = 3 and n = 4, pole 7 has o = 0, j = 2 and e = 1, so it goes
        // to rows[1][2].
        const std::size_t o = i / (n * g);
        const std::size_t j = i / g % n;
        const std::size_t e = i % g;
        const Point3D& q = poles[i];
        const double w = weights.empty() ? 1.0 : weights[i];
        rows[o * g + e][j] = weights.empty() ? HomogeneousPoint{q.x, q.y, q.z, 1.0}
                                             : HomogeneousPoint{q.x * w, q.y * w, q.z * w, w};
    }
    return rows;
}

CartesianPoles cartesian(const std::vector<Row>& rows, std::span<const Point3D> poles, std::span<const double> weights,
                         PoleLayout layout, std::size_t kept_front, std::size_t kept_back) {
    const std::size_t g = layout.group_width();
    const std::size_t n = poles.size() / layout.rows;
    const std::size_t h = rows.front().size();
    CartesianPoles out;
    out.poles.resize(rows.size() * h);
    if (!weights.empty()) out.weights.emplace(rows.size() * h);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::size_t o = row / g;
        const std::size_t e = row % g;
        for (std::size_t j = 0; j < h; ++j) {
            const std::size_t at = (o * h + j) * g + e;
            const HomogeneousPoint& v = rows[row][j];
            if (weights.empty()) {
                out.poles[at] = {v[0], v[1], v[2]};
                continue;
            }
            if (j < kept_front || j + kept_back >= h) {
                // Trailing positions count from the row end: with n = 4 and h = 3, position 2
                // reads source position 3. Adding n before subtracting h avoids unsigned
                // wraparound for lengthened rows too, while kept_back is at most n.
                const std::size_t from = (o * n + (j < kept_front ? j : j + n - h)) * g + e;
                out.poles[at] = poles[from];
                (*out.weights)[at] = weights[from];
                continue;
            }
            const double r = 1.0 / v[3];
            out.poles[at] = {v[0] * r, v[1] * r, v[2] * r};
            (*out.weights)[at] = v[3];
        }
    }
    return out;
}

std::size_t find_span(std::size_t p, std::span<const double> U, double u) {
    const std::size_t n = U.size() - p - 1;
    // Without this exit the search would never end for the domain end, as no half-open span holds
    // it. u must not lie below U[p] for the same reason.
    if (u >= U[n]) return n - 1;
    std::size_t low = p;
    std::size_t high = n;
    std::size_t mid = (low + high) / 2;
    while (u < U[mid] || u >= U[mid + 1]) {
        if (u < U[mid]) {
            high = mid;
        } else {
            low = mid;
        }
        mid = (low + high) / 2;
    }
    return mid;
}

}  // namespace tavrilon::reference
