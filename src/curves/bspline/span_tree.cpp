/*
 * Prepares, span by span, what searches over a B-spline curve read, in two stages. build_span_tree
 * comes first and converts the knots and poles into breaks, a tree of pole boxes and homogeneous
 * Bezier points. build_span_nearest then works from that tree alone, deriving tighter boxes, end
 * points and affine polynomial terms. Index i means the same span in every array, so their order
 * must stay in step.
 */
#include "curves/bspline/span_tree.hpp"

#include "bspline/homogeneous.hpp"
#include "bspline/span_bezier.hpp"
#include "curves/bspline/projection_polynomial.hpp"
#include "values/fp.hpp"

namespace tavrilon {

std::vector<BoundingBox3D> span_boxes(const KnotVector& knots, std::span<const Point3D> poles,
                                      std::span<const std::size_t> starts) {
    std::vector<BoundingBox3D> boxes;
    boxes.reserve(starts.size());
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    for (const std::size_t s : starts) {
        const std::size_t first = knots.first_pole(s);
        BoundingBox3D box = BoundingBox3D::at(poles[first]);
        // On a periodic curve the p + 1 supporting poles can run past the last pole and continue
        // from the first.
        for (std::size_t k = 1; k <= p; ++k) box = box.including(poles[wrap_pole(first + k, n, knots.is_periodic())]);
        boxes.push_back(box);
    }
    return boxes;
}

namespace {

SpanNearest span_nearest(std::span<const HomogeneousPoint> bez) {
    const auto cartesian = [](const HomogeneousPoint& h) { return Point3D{h[0] / h[3], h[1] / h[3], h[2] / h[3]}; };
    const Point3D first = cartesian(bez.front());
    // The origin is only a placeholder here; it becomes the box centre once every Bezier point has
    // been included.
    SpanNearest s{BoundingBox3D::at(first), first, first, cartesian(bez.back()), bez.front()[3]};
    for (const HomogeneousPoint& h : bez.subspan(1)) {
        s.box = s.box.including(cartesian(h));
        s.weight_max = max_ignoring_nan(s.weight_max, h[3]);
    }
    const BoundingBox3D& b = s.box;
    s.origin = {0.5 * (b.min.x + b.max.x), 0.5 * (b.min.y + b.max.y), 0.5 * (b.min.z + b.max.z)};
    return s;
}

}  // namespace

SpanTree build_span_tree(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights) {
    SpanTree tree;
    tree.breaks = knots.breaks();
    tree.starts = knots.span_starts();
    const std::vector<BoundingBox3D> boxes = span_boxes(knots, poles, tree.starts);
    tree.boxes = BoxTree::make(boxes, 1);
    const std::size_t count = knots.degree() + 1;
    tree.bezier.resize(boxes.size() * count);
    for (std::size_t i = 0; i < tree.starts.size(); ++i) {
        // Span i owns points i·count to i·count + p: at degree 3, span 2 fills entries 8 to 11.
        const std::span<HomogeneousPoint> out(tree.bezier.data() + i * count, count);
        span_bezier_at(knots, tree.starts[i], poles, weights, out, (tree.breaks[i] + tree.breaks[i + 1]) * 0.5);
    }

    return tree;
}

SpanNearestData build_span_nearest(const SpanTree& tree, std::size_t degree, bool rational) {
    SpanNearestData data;
    const std::size_t spans = tree.breaks.size() - 1;
    data.terms_per_span = projection_polynomial::coefficient_count(degree, rational);
    data.nearest.reserve(spans);
    data.terms.resize(spans * data.terms_per_span);
    for (std::size_t i = 0; i < spans; ++i) {
        const std::span<const HomogeneousPoint> bez = tree.span_bezier(i, degree);
        data.nearest.push_back(span_nearest(bez));
        const std::span<std::array<double, 4>> terms(data.terms.data() + i * data.terms_per_span, data.terms_per_span);
        // The terms are taken about the origin just stored, so span_nearest has to run first for
        // this span.
        projection_polynomial::affine_terms(rational, degree, bez, data.nearest.back().origin, terms);
    }
    return data;
}

}  // namespace tavrilon
