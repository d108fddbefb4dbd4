#include "intersect/numeric/surface_poles.hpp"

#include <variant>

namespace tavrilon {

std::vector<CurveSurfaceHit> pole_hits(const CurveArg& curve, const SurfacePole& pole, const Tolerance& tol) {
    const std::vector<CurveProjection> nearest = std::visit([&](const auto& c) { return c.extrema(pole.point, tol); },
                                                            curve.variant());
    std::vector<CurveSurfaceHit> met;
    for (const CurveProjection& m : nearest) {
        if (m.distance <= tol.confusion) met.push_back({pole.u, pole.v, m.parameter, curve.eval_point(m.parameter)});
    }
    return met;
}

}  // namespace tavrilon
