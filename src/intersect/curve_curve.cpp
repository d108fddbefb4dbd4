#include "intersect/curve_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "intersect/curve_curve_minima.hpp"

namespace tavrilon {

std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol) {
    const double radius = std::sqrt(tol.confusion);
    std::vector<CurveCurveHit> kept;
    // The kept hits by x, so that those within the radius of a point are
    // found without scanning them all; a hit whose x is NaN stays apart.
    std::multimap<double, std::size_t> by_x;
    std::vector<std::size_t> loose;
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
        bool repeated = false;
        if (point.x == point.x) {
            for (auto it = by_x.lower_bound(point.x - radius); it != by_x.end() && it->first <= point.x + radius; ++it) {
                if (visit(it->second)) {
                    repeated = true;
                    break;
                }
            }
        } else {
            // Not comparable by x: the old rule, a NaN distance drops it.
            repeated = !kept.empty();
        }
        for (std::size_t i : loose) repeated = repeated || visit(i);
        if (!repeated) {
            if (point.x == point.x) {
                by_x.emplace(point.x, kept.size());
            } else {
                loose.push_back(kept.size());
            }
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
