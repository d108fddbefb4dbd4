#include "intersect/numeric/surface_poles.hpp"

#include <algorithm>
#include <variant>

#include "values/fp.hpp"

namespace tavrilon {

void add_pole_hits(const CurveArg& curve, const Surface& surface, const std::vector<SurfacePole>& poles,
                   const Tolerance& tol, std::vector<CurveSurfaceHit>& hits) {
    for (const SurfacePole& pole : poles) {
        const Point3D at = surface.eval_point(pole.u, pole.v);
        const std::vector<CurveProjection> nearest = std::visit([&](const auto& c) { return c.extrema(at, tol); },
                                                                curve.variant());
        std::vector<CurveSurfaceHit> met;
        for (const CurveProjection& m : nearest) {
            if (m.distance <= tol.confusion)
                met.push_back({pole.u, pole.v, m.parameter, curve.eval_point(m.parameter)});
        }
        if (met.empty()) continue;
        std::erase_if(hits, [&](const CurveSurfaceHit& h) { return distance(h.point, at) <= tol.confusion; });
        hits.insert(hits.end(), met.begin(), met.end());
    }
}

}  // namespace tavrilon
