/*
 * Moves poles between their Cartesian form and the homogeneous rows that editing works on. The
 * view checks its weight count once and multiplies weights in as poles are read. After an edit,
 * each outer row is reassembled from an untouched front run, the recomputed values divided by
 * their weights, and an untouched back run.
 */
#include "bspline/pole_rows.hpp"

#include <algorithm>
#include <string>

#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

// The poles (and weights, when `weights` is not null) of `count` homogeneous
// values: (X·r, Y·r, Z·r) with r = 1 / W, and W.
inline void convert(const HomogeneousPoint* h, std::size_t count, Point3D* poles, double* weights) noexcept {
    // Without weights the fourth component is ignored and no division takes place.
    if (weights == nullptr) {
        for (std::size_t i = 0; i < count; ++i) poles[i] = {h[i][0], h[i][1], h[i][2]};
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double r = 1.0 / h[i][3];
        poles[i] = {h[i][0] * r, h[i][1] * r, h[i][2] * r};
        weights[i] = h[i][3];
    }
}

}  // namespace

WeightedPoles::WeightedPoles(std::span<const Point3D> poles, std::span<const double> weights)
    : poles_(poles), weights_(weights) {
    if (!weights.empty() && weights.size() != poles.size()) {
        throw InternalFailure("WeightedPoles: " + std::to_string(weights.size()) + " weights for " +
                              std::to_string(poles.size()) + " poles");
    }
}

void WeightedPoles::copy_to(std::size_t start, std::span<HomogeneousPoint> out) const {
    // Testing start first keeps size() - start from wrapping, and comparing against that
    // difference avoids an overflowing sum.
    if (start > size() || out.size() > size() - start) {
        throw InternalFailure("WeightedPoles::copy_to: poles " + std::to_string(start) + " .. " +
                              std::to_string(start + out.size()) + " past " + std::to_string(size()));
    }
    const Point3D* q = poles_.data() + start;
    if (weights_.empty()) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = {q[i].x, q[i].y, q[i].z, 1.0};
        return;
    }
    const double* w = weights_.data() + start;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {q[i].x * w[i], q[i].y * w[i], q[i].z * w[i], w[i]};
}

CartesianPoles from_homogeneous(const EditedRows& edited, std::span<const HomogeneousPoint> held,
                                const WeightedPoles& before, PoleLayout layout) {
    const std::size_t outer = layout.outer_rows();
    const std::size_t g = layout.group_width();
    const std::size_t h = edited.positions;
    const std::size_t kf = edited.kept_front;
    const std::size_t kb = edited.kept_back;
    // The zero test comes first because it keeps outer nonzero for the remainders. The last two
    // tests keep the unsigned subtractions for converted and skip from wrapping.
    if (layout.rows == 0 || before.size() % outer != 0 || held.size() % outer != 0 || kf + kb > h ||
        kf < edited.first_held) {
        throw InternalFailure("from_homogeneous: the edited rows do not fit the layout");
    }
    // A grid of 4 x 3 poles edited along u has outer = 1, g = 3, c = 12; along v it has outer = 4,
    // g = 1, c = 3.
    const std::size_t c = before.size() / outer;        // input entries per outer row
    const std::size_t c_h = held.size() / outer;  // held entries per outer row
    const std::size_t converted = g * (h - kf - kb);
    // Held values may begin before the first recomputed position: with g = 1, kept_front = 2 and
    // first_held = 1, one value of each share is skipped.
    const std::size_t skip = g * (kf - edited.first_held);
    if (g * (kf + kb) > c || skip + converted > c_h) {
        throw InternalFailure("from_homogeneous: kept or held positions out of range");
    }

    // Sized once; kept runs are block copies, converted entries written in
    // place.
    const std::size_t total = h * g * outer;
    const std::size_t front = g * kf;
    const std::size_t back = g * kb;
    const Point3D* old_poles = before.poles().data();
    const double* old_weights = before.weights().data();
    CartesianPoles out;
    out.poles.resize(total);
    if (before.rational()) out.weights.emplace(total);
    Point3D* poles = out.poles.data();
    double* weights = out.weights ? out.weights->data() : nullptr;
    for (std::size_t o = 0; o < outer; ++o) {
        const std::size_t row = o * c;
        // Each copy returns the end of what it wrote, so poles runs on through the output from row
        // to row.
        poles = std::copy(old_poles + row, old_poles + row + front, poles);
        // weights still points at the start of this row, hence the offset; it advances only in the
        // block below.
        convert(held.data() + o * c_h + skip, converted, poles, weights ? weights + front : nullptr);
        poles = std::copy(old_poles + row + c - back, old_poles + row + c, poles + converted);
        if (weights) {
            std::copy(old_weights + row, old_weights + row + front, weights);
            // The converted weights are already in place, so the back run lands after them and its
            // end starts the next row.
            weights = std::copy(old_weights + row + c - back, old_weights + row + c, weights + front + converted);
        }
    }
    return out;
}

}  // namespace tavrilon
