#pragma once
// SpanTree: the search record of a B-spline curve, built once per curve value:
// its span breaks and a box tree over one box per span. A span's box is the box
// of the p + 1 poles that support it, which contains the span.

#include <cstddef>
#include <span>
#include <vector>

#include "curve_math/knot_vector.hpp"
#include "math/box_tree.hpp"
#include "point.hpp"

namespace tavrilon {

struct SpanTree {
    // Domain start, distinct knots strictly inside the domain, domain end.
    std::vector<double> breaks;
    // One leaf per span; the leaf of span i carries box index i.
    BoxTree boxes;
};

// The box of the supporting poles of each span between consecutive breaks,
// found with the span search of buffer size N at the span's midpoint. A NaN
// coordinate enters neither the minimum nor the maximum.
template <std::size_t N>
std::vector<BoxTree::Box> span_boxes(const KnotVector& knots, std::span<const Point3D> poles,
                                     std::span<const double> breaks);

// Breaks and box tree of a curve with these knots and poles; needs a knot
// vector with at least one span.
SpanTree build_span_tree(const KnotVector& knots, std::span<const Point3D> poles);

}  // namespace tavrilon
