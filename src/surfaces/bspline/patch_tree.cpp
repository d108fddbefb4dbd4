/*
 * Builds the per-patch index that a surface search reads: break parameters, extraction matrices,
 * pole boxes, crease flags, cached nets and summaries. build_patch_tree() fills them in dependency
 * order, since the patch count comes from the breaks and the nets from the matrices. Everything is
 * addressed by one patch number with v running fastest, which the boxes, nets and summaries must
 * all follow. write_patch_net() is the common way to a net, whether it is cached or computed.
 */
#include "surfaces/bspline/patch_tree.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "surfaces/bspline/net_bounds.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// k must be below patch_count(). With 3 v spans, patch 7 is u span 2 and v span 1, bounded by
// breaks 2 and 3 in u and 1 and 2 in v.
PatchDomain PatchTree::patch(std::size_t k) const noexcept {
    const std::size_t iu = k / v_spans();
    const std::size_t iv = k % v_spans();
    return {u_breaks[iu],
            u_breaks[iu + 1],
            v_breaks[iv],
            v_breaks[iv + 1],
            {u_creases[iu], u_creases[iu + 1], v_creases[iv], v_creases[iv + 1]}};
}

namespace {

// N is only the size of the work matrix and must be at least p + 1. Just the leading (p + 1)²
// block is stored, so a cubic span takes 16 numbers whatever N is, and the conversions can find
// span i at i * (p + 1)².
template <std::size_t N>
void append_spans(const KnotVector& knots, std::span<const double> breaks, SpanTable& table) {
    const std::size_t p = knots.degree();
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        BezierMatrix<N> m{};
        table.first_poles.push_back(knots.bezier_matrix<N>(breaks[i], m));
        for (std::size_t r = 0; r <= p; ++r) {
            for (std::size_t c = 0; c <= p; ++c) table.matrices.push_back(m[r][c]);
        }
    }
}

}  // namespace

SpanTable span_tables(const KnotVector& knots, std::span<const double> breaks) {
    SpanTable table;
    // Fewer than two breaks bound no span; returning here also keeps size() - 1 below from
    // wrapping around.
    if (breaks.size() < 2) return table;
    const std::size_t p = knots.degree();
    table.first_poles.reserve(breaks.size() - 1);
    table.matrices.reserve((breaks.size() - 1) * (p + 1) * (p + 1));
    // A degree p needs p + 1 rows, so the small matrix fits only while p is strictly below its
    // size.
    if (p < SMALL_BASIS) {
        append_spans<SMALL_BASIS>(knots, breaks, table);
    } else {
        append_spans<LARGE_BASIS>(knots, breaks, table);
    }
    return table;
}

std::vector<BoundingBox3D> patch_boxes(const SurfaceGrid& grid, const SpanTable& u_bezier, const SpanTable& v_bezier) {
    const std::size_t p = grid.u.degree();
    const std::size_t q = grid.v.degree();
    const std::size_t nu = grid.u.pole_count();
    const std::size_t nv = grid.v.pole_count();
    const bool pu = grid.u.is_periodic();
    const bool pv = grid.v.is_periodic();
    std::vector<BoundingBox3D> boxes;
    boxes.reserve(u_bezier.first_poles.size() * v_bezier.first_poles.size());
    for (std::size_t fu : u_bezier.first_poles) {
        for (std::size_t fv : v_bezier.first_poles) {
            BoundingBox3D box = BoundingBox3D::empty();
            for (std::size_t i = 0; i <= p; ++i) {
                std::size_t a = fu + i;
                // Supporting poles of a periodic direction may run past the last one: with 6
                // poles, first pole 5 and i = 2, index 7 wraps to 1.
                if (pu && a >= nu) a %= nu;
                for (std::size_t j = 0; j <= q; ++j) {
                    std::size_t b = fv + j;
                    if (pv && b >= nv) b %= nv;
                    box = box.including(grid.poles[a * nv + b]);
                }
            }
            boxes.push_back(box);
        }
    }
    return boxes;
}

PatchTree build_patch_tree(const SurfaceGrid& grid) {
    PatchTree tree;
    tree.u_breaks = grid.u.breaks();
    tree.v_breaks = grid.v.breaks();
    tree.u_bezier = span_tables(grid.u, tree.u_breaks);
    tree.v_bezier = span_tables(grid.v, tree.v_breaks);
    const std::vector<BoundingBox3D> boxes = patch_boxes(grid, tree.u_bezier, tree.v_bezier);
    tree.box_tree = BoxTree::make(boxes, tree.v_spans());
    tree.u_creases = grid.u.crease_breaks(tree.u_breaks);
    tree.v_creases = grid.v.crease_breaks(tree.v_breaks);
    const std::size_t net_len = (grid.u.degree() + 1) * (grid.v.degree() + 1) * (grid.rational() ? 4 : 3);
    // A bicubic patch without weights takes 4 * 4 * 3 = 48 numbers, so up to 21845 such patches
    // are cached.
    if (tree.patch_count() * net_len <= NET_CACHE_LIMIT) {
        // Filled as a local and moved into the tree only when complete: write_patch_net() copies
        // from tree.nets as soon as it is not empty, and would otherwise read back unfilled zeros.
        std::vector<double> nets(tree.patch_count() * net_len);
        std::vector<double> scratch(net_len);
        for (std::size_t k = 0; k < tree.patch_count(); ++k) {
            write_patch_net(grid, tree, k, scratch, std::span<double>(nets).subspan(k * net_len, net_len));
        }
        tree.nets = std::move(nets);
    }
    // Comes last so that the summaries can copy the cached nets instead of computing each one
    // again.
    tree.summaries = patch_summaries(grid, tree);
    return tree;
}

// The returned matrix is a view into the tree, valid only while the tree's matrices stay in place.
// The u span is the quotient of k by the v span count; v_conversion() uses the remainder.
SpanConversion u_conversion(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k) noexcept {
    const std::size_t iu = k / tree.v_spans();
    const std::size_t p = grid.u.degree();
    const std::size_t size = (p + 1) * (p + 1);
    return {std::span<const double>(tree.u_bezier.matrices).subspan(iu * size, size), tree.u_bezier.first_poles[iu], p,
            grid.u.pole_count()};
}

SpanConversion v_conversion(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k) noexcept {
    const std::size_t iv = k % tree.v_spans();
    const std::size_t q = grid.v.degree();
    const std::size_t size = (q + 1) * (q + 1);
    return {std::span<const double>(tree.v_bezier.matrices).subspan(iv * size, size), tree.v_bezier.first_poles[iv], q,
            grid.v.pole_count()};
}

// Goes through the same net and point conversion as the search, so the corners match those node()
// would offer. The corner indices follow the order given for PatchSummary: cols - 1 is u start, v
// end, and (rows - 1) * cols is u end, v start.
std::vector<PatchSummary> patch_summaries(const SurfaceGrid& grid, const PatchTree& tree) {
    const std::size_t rows = grid.u.degree() + 1;
    const std::size_t cols = grid.v.degree() + 1;
    const std::size_t coords = grid.rational() ? 4 : 3;
    std::vector<double> net(rows * cols * coords);
    std::vector<double> scratch(net.size());
    std::vector<Point3D> points;
    std::vector<PatchSummary> out;
    out.reserve(tree.patch_count());
    for (std::size_t k = 0; k < tree.patch_count(); ++k) {
        write_patch_net(grid, tree, k, scratch, net);
        net_points(net, coords, points);
        out.push_back(
            {{points[0], points[cols - 1], points[(rows - 1) * cols], points[rows * cols - 1]}, point_box(points)});
    }
    return out;
}

void write_patch_net(const SurfaceGrid& grid, const PatchTree& tree, std::size_t k, std::span<double> scratch,
                     std::span<double> net) {
    if (!tree.nets.empty()) {
        // All nets of a surface have the same length, so the division is exact. net may be longer
        // than one net; only its start is written.
        const std::size_t len = tree.nets.size() / tree.patch_count();
        std::copy_n(tree.nets.data() + k * len, len, net.data());
        return;
    }
    patch_bezier(u_conversion(grid, tree, k), v_conversion(grid, tree, k), grid.poles, grid.weights, scratch, net);
}

}  // namespace tavrilon
