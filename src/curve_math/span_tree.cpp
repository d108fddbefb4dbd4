/*
 * Turns a B-spline curve into its search record. The distinct breaks are taken first, and each
 * later step walks them in order, so box i and the i-th run of Bezier points describe the same
 * span. Both steps locate a span by its midpoint parameter instead of a knot index.
 */
#include "curve_math/span_tree.hpp"

#include "fp.hpp"

namespace tavrilon {

template <std::size_t N>
std::vector<BoxTree::Box> span_boxes(const KnotVector& knots, std::span<const Point3D> poles,
                                     std::span<const double> breaks) {
    std::vector<BoxTree::Box> boxes;
    if (breaks.size() < 2) return boxes;
    boxes.reserve(breaks.size() - 1);
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    KnotDifferences<N> left{};
    KnotDifferences<N> right{};
    for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
        // The midpoint avoids the shared breaks, where a search could pick the neighbouring span.
        const double mid = (breaks[i] + breaks[i + 1]) * 0.5;
        const std::size_t first = knots.is_periodic() ? knots.periodic_span_knots<N>(mid, left, right)
                                                      : knots.span_knots<N>(mid, left, right);
        const Point3D& q0 = poles[first];
        BoxTree::Box box{q0.x, q0.y, q0.z, q0.x, q0.y, q0.z};
        for (std::size_t k = 1; k <= p; ++k) {
            std::size_t index = first + k;
            // Supporting poles run on past the seam: with n = 5, first = 3 and p = 3 they are 3,
            // 4, 0, 1.
            if (knots.is_periodic() && index >= n) index %= n;
            const Point3D& q = poles[index];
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

// The template body is visible only here, so other sources can link just these two buffer sizes.
template std::vector<BoxTree::Box> span_boxes<SMALL_BASIS>(const KnotVector&, std::span<const Point3D>,
                                                           std::span<const double>);
template std::vector<BoxTree::Box> span_boxes<LARGE_BASIS>(const KnotVector&, std::span<const Point3D>,
                                                           std::span<const double>);

SpanTree build_span_tree(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights) {
    SpanTree tree;
    tree.breaks = knots.breaks();
    // Weights do not enter the boxes; a box still contains its span as long as the weights are
    // positive.
    const std::vector<BoxTree::Box> boxes = knots.degree() < SMALL_BASIS
                                                ? span_boxes<SMALL_BASIS>(knots, poles, tree.breaks)
                                                : span_boxes<LARGE_BASIS>(knots, poles, tree.breaks);
    tree.boxes = BoxTree::make(boxes, 1);
    const std::size_t count = knots.degree() + 1;
    tree.bezier.resize(boxes.size() * count);
    for (std::size_t i = 0; i + 1 < tree.breaks.size(); ++i) {
        // Pieces lie end to end, degree + 1 points each: for a cubic, piece 2 fills entries 8 to
        // 11.
        const std::span<HomogeneousPoint> out(tree.bezier.data() + i * count, count);
        tavrilon::span_bezier(knots, poles, weights, out, (tree.breaks[i] + tree.breaks[i + 1]) * 0.5);
    }
    return tree;
}

}  // namespace tavrilon
