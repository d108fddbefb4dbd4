#include "curves/bspline/span_tree.hpp"

#include "bspline/bezier_piece.hpp"
#include "bspline/homogeneous.hpp"
#include "curves/bspline/projection_polynomial.hpp"
#include "values/fp.hpp"

namespace tavrilon {

std::vector<BoxTree::Box> span_boxes(const KnotVector& knots, std::span<const Point3D> poles,
                                     std::span<const std::size_t> starts) {
    std::vector<BoxTree::Box> boxes;
    boxes.reserve(starts.size());
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    for (const std::size_t s : starts) {
        const std::size_t first = knots.first_pole(s);
        const Point3D& q0 = poles[first];
        BoxTree::Box box{q0.x, q0.y, q0.z, q0.x, q0.y, q0.z};
        for (std::size_t k = 1; k <= p; ++k) {
            const Point3D& q = poles[wrap_pole(first + k, n, knots.is_periodic())];
            const double c[3] = {q.x, q.y, q.z};
            for (std::size_t a = 0; a < 3; ++a) {
                box[a] = min_ignoring_nan(box[a], c[a]);
                box[a + 3] = max_ignoring_nan(box[a + 3], c[a]);
            }
        }
        boxes.push_back(box);
    }
    return boxes;
}

namespace {

SpanNearest span_nearest(std::span<const HomogeneousPoint> bez) {
    const auto cartesian = [](const HomogeneousPoint& h) { return Point3D{h[0] / h[3], h[1] / h[3], h[2] / h[3]}; };
    const Point3D first = cartesian(bez.front());
    SpanNearest s{{first.x, first.y, first.z, first.x, first.y, first.z}, first, first, cartesian(bez.back()),
                  bez.front()[3]};
    for (const HomogeneousPoint& h : bez.subspan(1)) {
        const Point3D q = cartesian(h);
        const double c[3] = {q.x, q.y, q.z};
        for (std::size_t a = 0; a < 3; ++a) {
            s.box[a] = min_ignoring_nan(s.box[a], c[a]);
            s.box[a + 3] = max_ignoring_nan(s.box[a + 3], c[a]);
        }
        s.weight_max = max_ignoring_nan(s.weight_max, h[3]);
    }
    s.origin = {0.5 * (s.box[0] + s.box[3]), 0.5 * (s.box[1] + s.box[4]), 0.5 * (s.box[2] + s.box[5])};
    return s;
}

}  // namespace

SpanTree build_span_tree(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights) {
    SpanTree tree;
    tree.breaks = knots.breaks();
    tree.starts = knots.span_starts();
    const std::vector<BoxTree::Box> boxes = span_boxes(knots, poles, tree.starts);
    tree.boxes = BoxTree::make(boxes, 1);
    const std::size_t count = knots.degree() + 1;
    tree.bezier.resize(boxes.size() * count);
    for (std::size_t i = 0; i < tree.starts.size(); ++i) {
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
        const std::span<std::array<double, 4>> terms(data.terms.data() + i * data.terms_per_span,
                                                     data.terms_per_span);
        projection_polynomial::affine_terms(rational, degree, bez, data.nearest.back().origin, terms);
    }
    return data;
}

}  // namespace tavrilon
