#include "intersect/curve_curve.hpp"

#include <algorithm>
#include <cmath>

#include "intersect/curve_curve_minima.hpp"

namespace tavrilon {

std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol) {
    const double radius = std::sqrt(tol.confusion);
    std::vector<CurveCurveHit> kept;
    for (const CurveCurveExtremum& m : minima) {
        if (!(m.distance <= tol.confusion)) continue;
        const Point3D point = a.eval_point(m.first_param);
        const Vector3D da = a.eval_derivative(m.first_param, 1);
        const Vector3D db = b.eval_derivative(m.second_param, 1);
        const double sine = magnitude(cross(da, db)) / (magnitude(da) * magnitude(db));
        const std::uint32_t multiplicity = tol.angular >= sine ? 2 : 1;
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const CurveCurveHit& h) {
            return !(distance(point, h.point) > radius);
        });
        if (!repeated) kept.push_back({m.first_param, point, m.second_param, multiplicity});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CurveCurveHit& x, const CurveCurveHit& y) {
        return x.first < y.first;
    });
    return kept;
}

CurveCurveHits intersect_curve_curve(const CurveArg& a, const CurveArg& b, const Tolerance& tol) {
    const std::vector<CurveCurveExtremum> minima = std::move(curve_curve_minima(a, b, tol)).into_minima();
    return CurveCurveHits(hits_at_minima(a, b, minima, tol));
}

}  // namespace tavrilon
