#pragma once
// Bezier control nets of surface patches and the operations on them.
//
// A net is (p + 1) rows in u of (q + 1) control points in v, flat, u the slow
// index: point (i, c) starts at (i·(q + 1) + c)·coords. A point is (x, y, z)
// for a surface without weights (coords 3) and the homogeneous (w·x, w·y, w·z,
// w) otherwise (coords 4). Row 0 lies at the patch's u start, column 0 at its
// v start, and the four corner points lie on the surface. Nets live in buffers
// the callers own; nothing here allocates.

#include <cstddef>
#include <span>
#include <vector>

#include "values/point.hpp"

namespace tavrilon {

// One direction of a patch: the span's extraction matrix ((d + 1)², row r the
// coefficients of the span's supporting poles for its Bezier point r), the
// span's first supporting pole (pole first_pole + j, modulo pole_count), the
// degree d and the direction's pole count.
struct SpanConversion {
    std::span<const double> matrix;
    std::size_t first_pole = 0;
    std::size_t degree = 0;
    std::size_t pole_count = 0;
};

// Writes the net A·P·Bᵀ of the patch into the start of `net`: a v pass over
// the supporting pole rows into `scratch` (row j at j·(q + 1)·coords), then a
// u pass into `net`. Every sum starts from zero and adds its terms in
// ascending index order; with weights each pole coordinate is multiplied by
// its weight first. Both buffers hold at least one net.
void patch_bezier(const SpanConversion& u, const SpanConversion& v, std::span<const Point3D> poles,
                  std::span<const double> weights, std::span<double> scratch, std::span<double> net);

// de Casteljau at 1/2 of `blocks` blocks of `block_length` numbers: the first
// half into `first_half`, the second into `second_half` (as long as the input,
// used as the work area). The three buffers are distinct.
void halve_blocks(std::span<const double> input, std::size_t blocks, std::size_t block_length,
                  std::span<double> first_half, std::span<double> second_half);

// Splits a net at the middle of u (`split_u`) or of v into its two halves,
// the start half first. Input and outputs are three distinct one-net buffers.
void halve_net(std::span<const double> net, std::size_t rows, std::size_t cols, std::size_t coords, bool split_u,
               std::span<double> first_half, std::span<double> second_half);

// Makes the net constant across u (`collapse_u`: the first or last row copied
// over every row) or across v (each row filled with its first or last point),
// so that it stands for the patch's boundary curve on that side.
void collapse_net(std::span<double> net, std::size_t rows, std::size_t cols, std::size_t coords, bool collapse_u,
                  unsigned side);

// The control points as Cartesian points, in net order; `out` is overwritten
// and its storage reused.
void net_points(std::span<const double> net, std::size_t coords, std::vector<Point3D>& out);
// The same into `out`, which holds exactly one point per net point.
void net_points(std::span<const double> net, std::size_t coords, std::span<Point3D> out) noexcept;

}  // namespace tavrilon
