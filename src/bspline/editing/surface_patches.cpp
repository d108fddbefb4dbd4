/*
 * Splits a spline surface into Bezier patches by running the same one-direction walker twice,
 * first along v and then along u. The entry point picks the value type, plain points or
 * homogeneous ones, and hands a template a way to read each grid row. All v pieces are stored
 * before the first patch is emitted, because a u step needs the matching piece from several rows.
 * The patch_of overloads turn the finished values back into poles and optional weights.
 */
#include "bspline/editing/surface_patches.hpp"

#include <utility>

#include "bspline/editing/bezier_walker.hpp"
#include "bspline/editing/editing.hpp"
#include "bspline/pole_rows.hpp"

namespace tavrilon::editing {

namespace {

// Leaves `weights` unset, which is how a receiver tells a plain patch from a rational one.
BezierPatch patch_of(std::span<const Point3D> values) {
    BezierPatch patch;
    patch.poles.assign(values.begin(), values.end());
    return patch;
}

BezierPatch patch_of(std::span<const HomogeneousPoint> values) {
    CartesianPoles parts = split_homogeneous(values);
    BezierPatch patch;
    patch.poles = std::move(parts.poles);
    patch.weights = std::move(parts.weights);
    return patch;
}

// `row(r)` is the source of grid row r (n_v poles of type P).
template <class P, class RowSource>
void decompose(const KnotVector& u_knots, const KnotVector& v_knots, std::size_t n_u, RowSource&& row,
               const std::function<void(BezierPatch&&)>& back) {
    const std::size_t q1 = v_knots.degree() + 1;
    const std::size_t strip = n_u * q1;
    // Every row along v into one piece-major array: piece j of row r at
    // (j·n_u + r)·(q + 1).
    const std::size_t capacity = v_knots.breaks().size() - 1;
    // With q = 2 and n_u = 4, q1 is 3 and a strip 12 values, so piece 1 of row 2 starts at (1·4 +
    // 2)·3 = 18.
    std::vector<P> pieces(capacity * strip);
    std::vector<std::pair<double, double>> v_spans(capacity);
    std::size_t strips = 0;
    {
        Walker<P> along_v(v_knots, 1);
        for (std::size_t r = 0; r < n_u; ++r) {
            along_v.for_each_piece(row(r), [&](std::size_t j, std::span<const P> segment, double s, double e) {
                // Keeps the write below inside `pieces`, which has room for `capacity` strips.
                if (j >= capacity) return;
                P* out = pieces.data() + (j * n_u + r) * q1;
                for (std::size_t k = 0; k < q1; ++k) out[k] = segment[k];
                // The rows share the v knots, so row 0 alone supplies the spans and the strip
                // count.
                if (r == 0) {
                    v_spans[j] = {s, e};
                    strips = j + 1;
                }
            });
        }
    }
    // Each strip along u, its rows being groups of q + 1.
    Walker<P> along_u(u_knots, q1);
    for (std::size_t j = 0; j < strips; ++j) {
        const PlainSource<P> source(std::span<const P>(pieces).subspan(j * strip, strip));
        along_u.for_each_piece(source, [&](std::size_t i, std::span<const P> segment, double s, double e) {
            BezierPatch patch = patch_of(segment);
            patch.u_span = i;
            patch.u_start = s;
            patch.u_end = e;
            patch.v_start = v_spans[j].first;
            patch.v_end = v_spans[j].second;
            back(std::move(patch));
        });
    }
}

}  // namespace

void surface_patches(const KnotVector& u_knots, const KnotVector& v_knots, std::span<const Point3D> poles,
                     std::span<const double> weights, const std::function<void(BezierPatch&&)>& back) {
    const std::size_t n_u = u_knots.pole_count();
    const std::size_t n_v = v_knots.pole_count();
    if (weights.empty()) {
        decompose<Point3D>(
            u_knots, v_knots, n_u, [&](std::size_t r) { return PlainSource<Point3D>(poles.subspan(r * n_v, n_v)); },
            back);
        return;
    }
    decompose<HomogeneousPoint>(
        u_knots, v_knots, n_u,
        [&](std::size_t r) { return WeightedPoles(poles.subspan(r * n_v, n_v), weights.subspan(r * n_v, n_v)); }, back);
}

}  // namespace tavrilon::editing
