#include "curves/bspline/span_tree.hpp"

#include "bspline/homogeneous.hpp"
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

}  // namespace tavrilon
