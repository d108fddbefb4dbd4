#include "intersect/curve_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "intersect/curve_curve_minima.hpp"

namespace tavrilon {

namespace {

// The kept hits in cells of side `radius`, so that the hits near a point are
// found without scanning them all.
class HitCells {
public:
    explicit HitCells(double radius) : radius_(radius) {}

    template <class Visit>
    bool any_near(Point3D p, Visit&& visit) const {
        const std::array<double, 3> k = key(p);
        if (!(k[0] == k[0] && k[1] == k[1] && k[2] == k[2])) return false;
        for (double dx = -1.0; dx <= 1.0; dx += 1.0) {
            for (double dy = -1.0; dy <= 1.0; dy += 1.0) {
                for (double dz = -1.0; dz <= 1.0; dz += 1.0) {
                    const auto it = cells_.find({k[0] + dx, k[1] + dy, k[2] + dz});
                    if (it == cells_.end()) continue;
                    for (std::size_t i : it->second) {
                        if (visit(i)) return true;
                    }
                }
            }
        }
        return false;
    }

    void add(Point3D p, std::size_t index) {
        const std::array<double, 3> k = key(p);
        if (!(k[0] == k[0] && k[1] == k[1] && k[2] == k[2])) {
            loose_.push_back(index);
            return;
        }
        cells_[k].push_back(index);
    }

    const std::vector<std::size_t>& loose() const noexcept { return loose_; }

private:
    std::array<double, 3> key(Point3D p) const noexcept {
        return {std::floor(p.x / radius_), std::floor(p.y / radius_), std::floor(p.z / radius_)};
    }
    struct Hash {
        std::size_t operator()(const std::array<double, 3>& k) const noexcept {
            std::size_t h = 0;
            for (double x : k) h = h * 1000003u ^ std::hash<double>{}(x);
            return h;
        }
    };
    double radius_;
    std::unordered_map<std::array<double, 3>, std::vector<std::size_t>, Hash> cells_;
    std::vector<std::size_t> loose_;
};

}  // namespace

std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol) {
    const double radius = std::sqrt(tol.confusion);
    std::vector<CurveCurveHit> kept;
    HitCells cells(radius);
    // Two hits within the radius are one when their parameters agree within
    // `parametric`, when either is a tangent contact, or when the curves stay
    // within confusion of each other half way between them (a contact run);
    // transversal crossings apart from each other are all reported.
    const auto one = [&](const CurveCurveHit& h, double s, double t, Point3D point, std::uint32_t multiplicity) {
        if (!(distance(point, h.point) <= radius)) return false;
        if (std::abs(s - h.first) <= (std::abs(s) + 1.0) * tol.parametric &&
            std::abs(t - h.second) <= (std::abs(t) + 1.0) * tol.parametric) {
            return true;
        }
        if (multiplicity == 2 || h.multiplicity == 2) return true;
        const double sm = h.first + 0.5 * (s - h.first);
        const double tm = h.second + 0.5 * (t - h.second);
        return distance(a.eval_point(sm), b.eval_point(tm)) <= tol.confusion;
    };
    for (const CurveCurveExtremum& m : minima) {
        if (!(m.distance <= tol.confusion)) continue;
        const Point3D point = a.eval_point(m.first_param);
        const Vector3D da = a.eval_derivative(m.first_param, 1);
        const Vector3D db = b.eval_derivative(m.second_param, 1);
        const double sine = magnitude(cross(da, db)) / (magnitude(da) * magnitude(db));
        const std::uint32_t multiplicity = tol.angular >= sine ? 2 : 1;
        const auto visit = [&](std::size_t i) { return one(kept[i], m.first_param, m.second_param, point, multiplicity); };
        bool repeated = cells.any_near(point, visit);
        // A point without a cell (not finite): the old rule, a NaN distance drops it.
        if (!repeated) {
            for (std::size_t i : cells.loose()) repeated = repeated || visit(i);
            const std::array<double, 3> probe{point.x, point.y, point.z};
            if (!(probe[0] == probe[0] && probe[1] == probe[1] && probe[2] == probe[2])) repeated = !kept.empty();
        }
        if (!repeated) {
            cells.add(point, kept.size());
            kept.push_back({m.first_param, point, m.second_param, multiplicity});
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CurveCurveHit& x, const CurveCurveHit& y) {
        return x.first < y.first;
    });
    return kept;
}

CurveCurveHits intersect_curve_curve(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    const std::vector<CurveCurveExtremum> minima =
        std::move(curve_curve_near_minima(a, b, tol)).into_minima();
    return CurveCurveHits(hits_at_minima(a, b, minima, tol));
}

}  // namespace tavrilon
