// intersect_curve_curve(curve_a, curve_b, tol=None).
#include <tuple>
#include <vector>

#include "intersect/numeric/curve_curve.hpp"
#include "py/binding/define.hpp"
#include "py/functions/curve_arg.hpp"
#include "py/functions/functions.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

namespace {

// The crossings as (first_param, Point3D, second_param); the multiplicity of a
// tangency is not reported.
std::vector<std::tuple<double, Point3D, double>> crossings(const CurveArg& a, const CurveArg& b, const Tol& tol) {
    // The call reaches the library function, not the record builder below, whose name ends in
    // _function.
    const std::vector<CurveCurveHit> hits = intersect_curve_curve(a, b, tol).into_hits();
    std::vector<std::tuple<double, Point3D, double>> out;
    out.reserve(hits.size());
    // The point sits between the two parameters, as in the line pairs of `intersect`. The order by
    // first parameter is the library's and is kept as it comes, so swapping the curves swaps the
    // roles of the outer items and may reorder the list.
    for (const CurveCurveHit& h : hits) out.emplace_back(h.first, h.point, h.second);
    return out;
}

}  // namespace

PyMethodDef intersect_curve_curve_function() {
    return module_function<"intersect_curve_curve", "curve_a, curve_b, tol=None", &crossings>(
        "Generic 3D curve-curve intersection: extrema within tolerance.\n"
        "\n"
        "Returns `(first_param, Point3D, second_param)` tuples ordered by\n"
        "first-curve parameter.");
}

}  // namespace tavrilon::py
