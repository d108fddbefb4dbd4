/*
 * Converts rational shapes into homogeneous form for editing and back to points with separate
 * weights, keeping pole order.
 */
#include "bspline/editing/editing.hpp"

namespace tavrilon::editing {

std::vector<HomogeneousPoint> homogeneous_copy(std::span<const Point3D> poles, std::span<const double> weights) {
    std::vector<HomogeneousPoint> out(poles.size());
    WeightedPoles(poles, weights).copy_to(0, out);
    return out;
}

CartesianPoles split_homogeneous(std::span<const HomogeneousPoint> values) {
    CartesianPoles out;
    out.poles.resize(values.size());
    // Always engaged, even when every w is 1, so the result stays rational.
    out.weights.emplace(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const HomogeneousPoint& h = values[i];
        // With h = (6, 4, 2, 2), r is 0.5 and the pole (3, 2, 1) keeps weight 2.
        const double r = 1.0 / h[3];
        out.poles[i] = {h[0] * r, h[1] * r, h[2] * r};
        (*out.weights)[i] = h[3];
    }
    return out;
}

}  // namespace tavrilon::editing
