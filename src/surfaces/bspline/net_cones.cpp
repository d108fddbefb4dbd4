/*
 * Measures how far the tangent directions of a Bezier patch stray from one axis per parameter,
 * working on its control points as a row-major grid. derivative_cones normalises the edge sums
 * from net_directions into the two axes, then takes the spreads either from box_spread over
 * derivative boxes or from Spread objects fed with differences of neighbouring points. Spreads are
 * gathered as squares and rooted once at the end. No state is kept between calls.
 */
#include "surfaces/bspline/net_cones.hpp"

#include <cmath>
#include <limits>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

// The squared chord |d/|d| − axis|² as |d − |d|·axis|² / |d|², with |d|² and
// |d| given: one root fewer than normalising d first.
double chord_sq(Vector3D d, double len_sq, double len, Vector3D axis) noexcept {
    // For d = (3, 4, 0) and axis (1, 0, 0), len is 5 and the difference (-2, 4, 0), so the result
    // is 20 / 25 = 0.8.
    return squared_magnitude(d - axis * len) / len_sq;
}

// Running spread of directions around a unit axis; fails on a zero or
// non-finite direction.
class Spread {
public:
    explicit Spread(Vector3D axis) noexcept : axis_(axis) {}

    bool add(Vector3D d) noexcept {
        const double len_sq = squared_magnitude(d);
        const double len = std::sqrt(len_sq);
        // Written as a negation so that a NaN length fails as well; a square that overflows to
        // infinity is caught by the second test.
        if (!(len_sq > 0.0) || !is_finite(len)) return false;
        chord_sq_ = max_ignoring_nan(chord_sq_, chord_sq(d, len_sq, len, axis_));
        return true;
    }
    double value() const noexcept { return std::sqrt(chord_sq_); }

private:
    Vector3D axis_;
    double chord_sq_ = 0.0;
};

Point3D at(std::span<const Point3D> points, std::size_t cols, std::size_t i, std::size_t j) noexcept {
    return points[i * cols + j];
}

// The unit vector along d, or nothing when d is zero or not finite.
std::optional<Vector3D> unit_of(Vector3D d) noexcept {
    const double len_sq = squared_magnitude(d);
    const double len = std::sqrt(len_sq);
    if (!(len_sq > 0.0) || !is_finite(len)) return std::nullopt;
    return d * (1.0 / len);
}

}  // namespace

std::array<Vector3D, 2> net_directions(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept {
    const std::size_t m = rows - 1;
    const std::size_t n = cols - 1;
    // Opposite edges can cancel to a zero sum, which derivative_cones then turns into an empty
    // result. Both rows and cols must be at least 1, or the unsigned subtractions above wrap.
    const Vector3D d_u = (at(points, cols, m, 0) - at(points, cols, 0, 0)) +
                         (at(points, cols, m, n) - at(points, cols, 0, n));
    const Vector3D d_v = (at(points, cols, 0, n) - at(points, cols, 0, 0)) +
                         (at(points, cols, m, n) - at(points, cols, m, 0));
    return {d_u, d_v};
}

double box_spread(Vector3D axis, const IntervalBox& box) noexcept {
    constexpr double INF = std::numeric_limits<double>::infinity();
    // Touching the origin with a face counts as holding it. NaN bounds fail these comparisons and
    // are caught by the corner tests below.
    if (box[0].lo <= 0.0 && 0.0 <= box[0].hi && box[1].lo <= 0.0 && 0.0 <= box[1].hi && box[2].lo <= 0.0 &&
        0.0 <= box[2].hi)
        return INF;
    double spread_sq = 0.0;
    for (unsigned corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 pick the upper end in x, y and z: corner 5 is (hi, lo, hi).
        const Vector3D c{(corner & 1) != 0 ? box[0].hi : box[0].lo, (corner & 2) != 0 ? box[1].hi : box[1].lo,
                         (corner & 4) != 0 ? box[2].hi : box[2].lo};
        const double len_sq = squared_magnitude(c);
        const double len = std::sqrt(len_sq);
        if (!(len_sq > 0.0) || !is_finite(len)) return INF;
        // Directions within a fixed angle below 90° of the axis form a convex cone, so with all
        // corners in front of the axis the widest corner bounds the whole box.
        if (!(dot(c, axis) > 0.0)) return INF;
        spread_sq = max_ignoring_nan(spread_sq, chord_sq(c, len_sq, len, axis));
    }
    return std::sqrt(spread_sq);
}

std::optional<DerivativeCones> derivative_cones(std::span<const double> net, std::span<const Point3D> points,
                                                const NetShape& shape) noexcept {
    const auto [d_u, d_v] = net_directions(points, shape.rows, shape.cols);
    const std::optional<Vector3D> a = unit_of(d_u);
    if (!a) return std::nullopt;
    const std::optional<Vector3D> b = unit_of(d_v);
    if (!b) return std::nullopt;
    if (shape.dim == 4) {
        const DerivativeBounds bounds = derivative_bounds(net, points, shape.rows, shape.cols, 4, false);
        // An unbounded box gives an infinite spread inside a returned cone, whereas the branch
        // without weights returns nothing when a difference is unusable.
        return DerivativeCones{{*a, box_spread(*a, bounds.su)}, {*b, box_spread(*b, bounds.sv)}};
    }
    const std::size_t cols = shape.cols;
    // Without weights a partial is a non-negative combination of these differences, up to a
    // positive factor, so their cone covers it while the spread stays below √2.
    Spread u(*a);
    for (std::size_t i = 0; i + 1 < shape.rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            // A single pair of coincident neighbours along u rejects the whole net.
            if (!u.add(at(points, cols, i + 1, j) - at(points, cols, i, j))) return std::nullopt;
        }
    }
    Spread v(*b);
    for (std::size_t i = 0; i < shape.rows; ++i) {
        for (std::size_t j = 0; j + 1 < cols; ++j) {
            if (!v.add(at(points, cols, i, j + 1) - at(points, cols, i, j))) return std::nullopt;
        }
    }
    return DerivativeCones{{*a, u.value()}, {*b, v.value()}};
}

bool stretches_along_rows(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept {
    double across = 0.0;
    for (std::size_t i = 0; i + 1 < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) across += distance(at(points, cols, i, j), at(points, cols, i + 1, j));
    }
    double along = 0.0;
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j + 1 < cols; ++j)
            along += distance(at(points, cols, i, j), at(points, cols, i, j + 1));
    }
    // Compares across / cols with along / rows, multiplied out to avoid dividing. For 2 rows and 3
    // cols with steps of 2 along u and 1 along v, across is 6 and along is 4, giving 12 >= 12; a
    // tie counts as true.
    return static_cast<double>(rows) * across >= static_cast<double>(cols) * along;
}

}  // namespace tavrilon
