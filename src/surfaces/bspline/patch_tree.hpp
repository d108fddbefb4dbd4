#pragma once
// PatchTree: the index of a B-spline surface's Bezier patches, built once per
// surface value. Patch k = iu·(v spans) + iv covers u span iu and v span iv
// (spans run between consecutive breaks: the domain ends and the distinct
// knots inside). The tree keeps the breaks, a crease flag per break, every
// span's extraction matrix and a box tree over one box per patch; patch nets
// are written on demand from the matrices and the poles.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "bspline/basis.hpp"
#include "math/box_tree.hpp"
#include "surfaces/bspline/patch_net.hpp"
#include "surfaces/bspline/surface_grid.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// Parameter rectangle of one patch and whether each side may be a crease (or
// ends the surface): u = u_start, u = u_end, v = v_start, v = v_end.
struct PatchDomain {
    double u_start = 0.0;
    double u_end = 0.0;
    double v_start = 0.0;
    double v_end = 0.0;
    std::array<bool, 4> creases{};
};

// What a search reads of a patch before writing its net, taken once from the
// net: its corner points (which lie on the surface; u start v start, u start
// v end, u end v start, u end v end) and the box of its control points.
struct PatchSummary {
    std::array<Point3D, 4> corners;
    BoundingBox3D box;
};

struct PatchTree {
    std::vector<double> u_breaks;
    std::vector<double> v_breaks;
    std::vector<bool> u_creases;
    std::vector<bool> v_creases;
    SpanTable u_bezier;
    SpanTable v_bezier;
    // Rows of u spans, each of (v spans) boxes; leaf index = patch number.
    BoxTree box_tree;
    // One per patch, in patch order.
    std::vector<PatchSummary> summaries;
    // Every patch's net, one after the other, when they fit in NET_CACHE_LIMIT
    // numbers (otherwise empty and each net is written when needed).
    std::vector<double> nets;

    std::size_t u_spans() const noexcept { return u_breaks.size() - 1; }
    std::size_t v_spans() const noexcept { return v_breaks.size() - 1; }
    std::size_t patch_count() const noexcept { return u_spans() * v_spans(); }
    PatchDomain patch(std::size_t k) const noexcept;
};

// Extraction data of the spans between consecutive breaks. Each span is
// located from its start break, a knot, so that a span one ulp wide is not
// mistaken for its neighbour (its midpoint may round onto the next knot).
SpanTable span_tables(const KnotVector& knots, std::span<const double> breaks);

// The box of every patch's supporting poles (weights play no part), in patch
// order. A NaN coordinate enters neither bound.
std::vector<BoundingBox3D> patch_boxes(const SurfaceGrid& grid, const SpanTable& u_bezier, const SpanTable& v_bezier);

PatchTree build_patch_tree(const SurfaceGrid& grid);

// The u and v conversions of patch k.
SpanConversion u_conversion(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k) noexcept;
SpanConversion v_conversion(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k) noexcept;

inline constexpr std::size_t NET_CACHE_LIMIT = std::size_t{1} << 20;

// The summary of every patch, in patch order.
std::vector<PatchSummary> patch_summaries(const SurfaceGrid& grid, const PatchTree& tree);

// Writes the net of patch k into the start of `net` (copied from the tree's
// nets when it keeps them); `scratch` may be overwritten.
void write_patch_net(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k, std::span<double> scratch,
                     std::span<double> net);

}  // namespace tavrilon
