#pragma once
// Bezier control nets of surface pieces during a subdivision: a pool that
// keeps the nets of one surface in one buffer and halves them in place, and
// the direction tests the pairing of pieces makes on a net: the net's two
// edge directions, cones around the directions of its first partials, and the
// direction in which it is longer.
//
// A net is `rows` x `cols` control points, row-major, the row index along u;
// a point is `dim` doubles (x, y, z, or w·x, w·y, w·z, w with weights).

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "surfaces/bspline/net_bounds.hpp"
#include "values/point.hpp"
#include "values/vector.hpp"

namespace tavrilon {

struct NetShape {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::size_t dim = 0;

    std::size_t length() const noexcept { return rows * cols * dim; }
};

// The nets of one surface back to back. A slot is the offset of a net's first
// double; released slots are reused last in, first out, before `data` grows.
class NetPool {
public:
    explicit NetPool(std::size_t net_len) : scratch_(net_len, 0.0), net_len_(net_len) {}

    std::size_t take_slot();
    void release_slot(std::size_t slot);
    // Splits the net at `slot` at the middle of u (`along_rows`) or of v: the
    // lower half stays at `slot`, the upper half goes to the returned slot.
    std::size_t halve(std::size_t slot, const NetShape& shape, bool along_rows);

    std::span<double> net(std::size_t slot) noexcept { return {data_.data() + slot, net_len_}; }
    std::span<const double> net(std::size_t slot) const noexcept { return {data_.data() + slot, net_len_}; }
    std::size_t net_len() const noexcept { return net_len_; }
    std::size_t data_size() const noexcept { return data_.size(); }
    std::span<const std::size_t> free_slots() const noexcept { return free_; }

private:
    std::vector<double> data_;
    std::vector<std::size_t> free_;
    std::vector<double> scratch_;
    std::size_t net_len_;
};

// A cone of directions: a unit axis and the largest chord |d/|d| − axis| over
// the directions it covers (+∞ when unbounded).
struct DirectionCone {
    Vector3D axis;
    double spread = 0.0;
};

// The directions of the first partials along u and along v over a piece.
struct DerivativeCones {
    DirectionCone u;
    DirectionCone v;
};

// The sums of the two boundary edges along u and along v, not normalised.
std::array<Vector3D, 2> net_directions(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept;

// The largest chord from a unit axis to the normalised directions; nothing
// when a direction is zero or not finite.
std::optional<double> spread_of_all(Vector3D axis, std::span<const Vector3D> directions) noexcept;

// The largest chord from a unit axis to the normalised corners of a box of
// vectors; +∞ when the box holds the origin or a corner is zero, not finite or
// at a right or obtuse angle to the axis.
double box_spread(Vector3D axis, const IntervalBox& box) noexcept;

// Cones of the first partials: the axes along the net's edge directions, the
// spreads from the control polygon differences (without weights) or from
// guaranteed derivative boxes (with weights). Nothing for a degenerate net.
std::optional<DerivativeCones> derivative_cones(std::span<const double> net, std::span<const Point3D> points,
                                                const NetShape& shape) noexcept;

// Whether the mean control-polygon length along u is at least that along v.
bool stretches_along_rows(std::span<const Point3D> points, std::size_t rows, std::size_t cols) noexcept;

}  // namespace tavrilon
