#pragma once
// Poles of one B-spline parameter direction as rows of homogeneous values,
// the form editing and fitting kernels work on: a rational pole (x, y, z) with
// weight w is read as (w·x, w·y, w·z, w), the kernel combines these exactly as
// it would combine plain points, and the result is divided back. One kernel
// thus serves a curve (one row) and either direction of a surface's row-major
// pole grid, rational or not.
//
// Layout of a flat pole array edited along one direction, with n positions
// (poles) per row along that direction:
//   `rows`        the number of parallel rows edited together;
//   `contiguous`  whether the poles of one row lie next to each other.
// There are R = rows outer rows of groups of width 1 when contiguous, else one
// outer row of groups of width g = rows; entry e of the group at position j of
// outer row o is element (o·n + j)·g + e. A surface grid (pole (iu, iv) at
// iu·n_v + iv) edited along v is n_u contiguous rows; edited along u it is one
// row of groups of n_v poles (a whole grid row per position).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bspline/homogeneous.hpp"
#include "values/point.hpp"

namespace tavrilon {

struct PoleLayout {
    std::size_t rows = 1;
    bool contiguous = true;

    std::size_t outer_rows() const noexcept { return contiguous ? rows : 1; }
    std::size_t group_width() const noexcept { return contiguous ? 1 : rows; }
    // Element of entry e of the group at position j of outer row o, for n
    // positions per row.
    std::size_t index(std::size_t o, std::size_t j, std::size_t e, std::size_t n) const noexcept {
        return (o * n + j) * group_width() + e;
    }

    // The poles of a curve: one row.
    static PoleLayout curve() noexcept { return {1, true}; }
    // A row-major grid of n_u x n_v poles edited along u: groups of n_v.
    static PoleLayout grid_along_u(std::size_t n_v) noexcept { return {n_v, false}; }
    // The same grid edited along v: n_u contiguous rows.
    static PoleLayout grid_along_v(std::size_t n_u) noexcept { return {n_u, true}; }

    friend bool operator==(const PoleLayout&, const PoleLayout&) = default;
};

// Cartesian poles with their weights (none for a non-rational shape), in a
// layout's order.
struct CartesianPoles {
    std::vector<Point3D> poles;
    std::optional<std::vector<double>> weights;
};

// Read-only homogeneous view of Cartesian poles and weights: pole i reads as
// (x·w, y·w, z·w, w), or (x, y, z, 1) without weights. Nothing is copied.
class WeightedPoles {
public:
    // `weights` is empty for a non-rational shape, else one per pole (a
    // different count throws InternalFailure).
    WeightedPoles(std::span<const Point3D> poles, std::span<const double> weights);

    std::size_t size() const noexcept { return poles_.size(); }
    bool rational() const noexcept { return !weights_.empty(); }
    std::span<const Point3D> poles() const noexcept { return poles_; }
    std::span<const double> weights() const noexcept { return weights_; }

    HomogeneousPoint operator[](std::size_t i) const noexcept {
        const Point3D& q = poles_[i];
        if (weights_.empty()) return {q.x, q.y, q.z, 1.0};
        const double w = weights_[i];
        return {q.x * w, q.y * w, q.z * w, w};
    }
    // Poles start, start + 1, ... into out; a range past the end throws
    // InternalFailure.
    void copy_to(std::size_t start, std::span<HomogeneousPoint> out) const;

private:
    std::span<const Point3D> poles_;
    std::span<const double> weights_;
};

// The shape of an edit of one direction, before its result leaves homogeneous
// form. The held values of the result are split into one equal share per outer
// row, share o holding the groups of outer row o from position `first_held` on;
// they must cover the recomputed positions kept_front .. positions - kept_back - 1.
struct EditedRows {
    std::size_t positions = 0;  // positions per row after the edit
    std::size_t kept_front = 0;  // leading positions of every row left unchanged
    std::size_t kept_back = 0;   // trailing positions of every row left unchanged
    std::size_t first_held = 0;  // position of the first group of each share
};

// The edited poles and weights in the input layout. Kept positions copy the
// input poles and weights bit for bit; a recomputed homogeneous value
// (X, Y, Z, W) becomes the pole (X·r, Y·r, Z·r), r = 1 / W, with weight W. A
// non-rational input (no weights) gives (X, Y, Z) and no weights. Counts that
// do not fit together throw InternalFailure.
CartesianPoles from_homogeneous(const EditedRows& edited, std::span<const HomogeneousPoint> held,
                                const WeightedPoles& before, PoleLayout layout);

}  // namespace tavrilon
