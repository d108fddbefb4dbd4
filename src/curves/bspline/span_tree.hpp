#pragma once
// SpanTree: the search record of a B-spline curve, built once per curve value:
// its span breaks and a box tree over one box per span. A span's box is the box
// of the p + 1 poles that support it, which contains the span. Also each span's
// Bezier points and what the nearest-point search reads about the span.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "bspline/basis.hpp"
#include "bspline/knot_vector.hpp"
#include "math/box_tree.hpp"
#include "math/lazy.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/point.hpp"

namespace tavrilon {

// What the nearest-point search keeps about one span besides its Bezier
// points. With positive weights the span lies in the hull of its Cartesian
// Bezier points, so the distance to their box is a lower bound on the
// distance to the span, tighter than the box of the supporting poles.
struct SpanNearest {
    BoundingBox3D box;   // of the Cartesian Bezier points
    Point3D origin;      // centre of `box`, where the affine terms are taken
    Point3D start;       // the curve point at the span's first break
    Point3D end;         // and at its last
    double weight_max;   // the largest Bezier weight
};

// Per span: its box and end points for the nearest-point search, and the
// distance's stationary-point polynomial as affine terms (f_k, g_k) about the
// span's origin, `terms_per_span` of them.
struct SpanNearestData {
    std::vector<SpanNearest> nearest;
    std::vector<std::array<double, 4>> terms;
    std::size_t terms_per_span = 0;

    std::span<const std::array<double, 4>> span_terms(std::size_t span) const noexcept {
        return std::span<const std::array<double, 4>>(terms).subspan(span * terms_per_span, terms_per_span);
    }
};

struct SpanTree {
    // Domain start, distinct knots strictly inside the domain, domain end.
    std::vector<double> breaks;
    // Flat index of the first knot of each span (KnotVector::span_starts).
    std::vector<std::size_t> starts;
    // One leaf per span; the leaf of span i carries box index i.
    BoxTree boxes;
    // Homogeneous Bezier control points of every span, p + 1 per span in span
    // order, so that a search does not convert a span again for every point.
    std::vector<HomogeneousPoint> bezier;

    // What the nearest-point search reads about each span, built by the first
    // nearest-point query: the intersections search this tree too and never
    // read it, so they do not pay for it.
    Lazy<SpanNearestData> nearest_data;

    std::span<const HomogeneousPoint> span_bezier(std::size_t span, std::size_t degree) const noexcept {
        return std::span<const HomogeneousPoint>(bezier).subspan(span * (degree + 1), degree + 1);
    }
};

// The nearest-point search data of every span of `tree`.
SpanNearestData build_span_nearest(const SpanTree& tree, std::size_t degree, bool rational);

// The box of the supporting poles of each span whose first knot index is in
// `starts` (KnotVector::span_starts). A NaN coordinate enters neither the
// minimum nor the maximum.
std::vector<BoundingBox3D> span_boxes(const KnotVector& knots, std::span<const Point3D> poles,
                                      std::span<const std::size_t> starts);

// Breaks, box tree and Bezier points of a curve with these knots, poles and
// weights (empty for a curve without weights); needs a knot vector with at
// least one span.
SpanTree build_span_tree(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights);

}  // namespace tavrilon
