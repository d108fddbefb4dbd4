// intersect_curve_surface(curve, surface, tol=None).
#include <tuple>
#include <utility>
#include <vector>

#include "intersect/numeric/curve_surface.hpp"
#include "py/binding/define.hpp"
#include "py/functions/curve_arg.hpp"
#include "py/functions/functions.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

namespace {

// The hits as (curve_param, (u, v), Point3D), ascending by curve parameter.
std::vector<std::tuple<double, std::pair<double, double>, Point3D>> hits(const CurveArg& curve, const Surface& surface,
                                                                         const Tol& tol) {
    const std::vector<CurveSurfaceHit> found = intersect_curve_surface(curve, surface, tol).into_hits();
    std::vector<std::tuple<double, std::pair<double, double>, Point3D>> out;
    out.reserve(found.size());
    for (const CurveSurfaceHit& h : found) out.emplace_back(h.t, std::pair<double, double>(h.u, h.v), h.point);
    return out;
}

}  // namespace

PyMethodDef intersect_curve_surface_function() {
    return module_function<"intersect_curve_surface", "curve, surface, tol=None", &hits>(
        "Generic curve-surface intersection for any curve and surface.\n"
        "\n"
        "Samples the curve, projects the samples onto the surface for seeds and\n"
        "refines them with Newton on `C(t) - S(u, v) = 0`. Returns one\n"
        "`(curve_param, (u, v), Point3D)` tuple per transversal hit, ordered by\n"
        "curve parameter. Overlapping pairs yield dense hit sets; the analytic\n"
        "`intersect_*` methods serve when classification matters.");
}

}  // namespace tavrilon::py
