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
    // The local is called found because hits is the name of this function, which a local of the
    // same name would hide.
    const std::vector<CurveSurfaceHit> found = intersect_curve_surface(curve, surface, tol).into_hits();
    std::vector<std::tuple<double, std::pair<double, double>, Point3D>> out;
    out.reserve(found.size());
    // The surface parameters are grouped in their own pair, so Python sees three items, `(t, (u,
    // v), point)`, and can unpack `(u, v)` as a unit; a flat tuple would have four and break
    // callers. The order of hits is left as the library gives it.
    for (const CurveSurfaceHit& h : found) out.emplace_back(h.t, std::pair<double, double>(h.u, h.v), h.point);
    return out;
}

}  // namespace

// The curve is a CurveArg and so is converted after `tol`. The wrapper's parameter order must
// follow the signature string: curve, surface, tol.
PyMethodDef intersect_curve_surface_function() {
    return module_function<"intersect_curve_surface", "curve, surface, tol=None", &hits>(
        "Numeric curve-surface intersection for any curve and surface.\n"
        "\n"
        "Splits the curve into Bezier pieces (an analytic curve through its\n"
        "exact B-spline image) and halves them against the surface (its patches,\n"
        "or its implicit equation) until each pair meets at most once, so no\n"
        "isolated crossing is missed. Returns one `(curve_param, (u, v), Point3D)`\n"
        "tuple per crossing or contact, ordered by curve parameter: a touching\n"
        "contact or a stretch of the curve lying on the surface is one hit, at\n"
        "the curve's base parameter when it reaches it. The analytic `intersect`\n"
        "methods serve when classification matters.");
}

}  // namespace tavrilon::py
