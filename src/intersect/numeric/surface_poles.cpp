/*
 * Collects the collapsed sides of B-spline patches and projects each one's point onto the curve,
 * which yields the hits there directly. Calls to note fill the lists, near_met_pole reads them to
 * judge a box, and replace_hits finally swaps the collected hits in for the search's own, so it
 * belongs after the last note.
 */
#include "intersect/numeric/surface_poles.hpp"

#include <algorithm>
#include <array>
#include <variant>

#include "intersect/numeric/curve_surface_contacts.hpp"

namespace tavrilon {

void PatchPoles::note(std::span<const Point3D> points, std::size_t rows, std::size_t cols, const ParameterRect& rect,
                      const BoundingBox3D& whole) {
    const std::size_t m = rows - 1;
    // Points are stored row by row, with rows running along u. For 3 rows of 4, the sides start at
    // 0, 8, 0 and 3, with steps 1, 1, 4 and 4.
    const std::size_t n = cols - 1;
    // A side: its first point's index, the step to the next, and its start.
    const std::array<std::array<std::size_t, 2>, 4> sides{{{0, 1}, {m * cols, 1}, {0, cols}, {n, cols}}};
    const std::array<std::array<double, 2>, 4> starts{{{rect.u_start, rect.v_start},
                                                       {rect.u_end, rect.v_start},
                                                       {rect.u_start, rect.v_start},
                                                       {rect.u_start, rect.v_end}}};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto [first, step] = sides[k];
        const std::size_t count = k < 2 ? cols : rows;
        const Point3D p = points[first];
        bool collapsed = true;
        for (std::size_t i = 1; i < count && collapsed; ++i) {
            collapsed = distance(points[first + i * step], p) <= confusion_;
        }
        if (!collapsed || whole.gap(BoundingBox3D{p, p}) > confusion_) continue;
        const bool known = std::any_of(pole_points_.begin(), pole_points_.end(),
                                       [&](Point3D q) { return distance(q, p) <= confusion_; });
        if (known) continue;
        // Noted before the curve is tried, so a neighbouring patch sharing the point neither
        // repeats the projection nor adds its hits twice, even when the curve misses it.
        pole_points_.push_back(p);
        const auto [u, v] = starts[k];
        const Pole pole{surface_.eval_point(u, v), u, v};
        const std::vector<CurveProjection> nearest = std::visit(
            [&](const auto& c) { return c.extrema(pole.point, tol_); }, curve_.variant());
        const std::size_t before = pole_hits_.size();
        for (const CurveProjection& c : nearest) {
            if (c.distance <= tol_.confusion) {
                pole_hits_.push_back({pole.u, pole.v, c.parameter, curve_.eval_point(c.parameter)});
            }
        }
        // A pole the curve misses stays out of the met lists, so it neither claims boxes nor
        // removes hits.
        if (pole_hits_.size() == before) continue;
        met_points_.push_back(p);
        met_poles_.push_back(pole);
    }
}

bool PatchPoles::near_met_pole(const BoundingBox3D& box) const noexcept {
    return std::any_of(met_points_.begin(), met_points_.end(), [&](Point3D p) {
        // Per axis, the distance to the farther face: for a box from 0 to 1 and p at 0.25 it is
        // 0.75. Together they reach the farthest corner, which bounds the whole box.
        const Vector3D far{std::max(p.x - box.min.x, box.max.x - p.x), std::max(p.y - box.min.y, box.max.y - p.y),
                           std::max(p.z - box.min.z, box.max.z - p.z)};
        return magnitude(far) <= confusion_;
    });
}

void PatchPoles::replace_hits(std::vector<CurveSurfaceHit>& hits) const {
    if (pole_hits_.empty()) return;
    // Erasing must come before the insertion, since the pole's own hits lie within the same
    // distance and would go too.
    std::erase_if(hits, [&](const CurveSurfaceHit& h) {
        return std::any_of(met_poles_.begin(), met_poles_.end(),
                           [&](const Pole& p) { return distance_in_unit(h.point, p.point, unit_) <= tol_.confusion; });
    });
    hits.insert(hits.end(), pole_hits_.begin(), pole_hits_.end());
}

}  // namespace tavrilon
