// curve_curve_extrema(curve_a, curve_b, tol=None).
#include <tuple>
#include <vector>

#include "intersect/numeric/curve_curve_minima.hpp"
#include "py/binding/define.hpp"
#include "py/functions/curve_arg.hpp"
#include "py/functions/functions.hpp"

namespace tavrilon::py {

namespace {

// The minima as (first_param, second_param, distance), ascending by distance.
std::vector<std::tuple<double, double, double>> extrema(const CurveArg& a, const CurveArg& b, const Tol& tol) {
    // Both curves are passed on as CurveArg, so a trimmed curve arrives with its range and the
    // search stays inside it.
    const std::vector<CurveCurveExtremum> minima = curve_curve_minima(a, b, tol).into_minima();
    std::vector<std::tuple<double, double, double>> out;
    out.reserve(minima.size());
    // The loop keeps the library's order and does no sorting, so the ascending distance promised
    // to Python rests on curve_curve_minima. The first parameter belongs to curve_a and the second
    // to curve_b.
    for (const CurveCurveExtremum& m : minima) out.emplace_back(m.first_param, m.second_param, m.distance);
    return out;
}

}  // namespace

// CurveArg is converted late, so a wrong `tol` is reported before a wrong curve, even though the
// curves come first in the signature.
PyMethodDef curve_curve_extrema_function() {
    return module_function<"curve_curve_extrema", "curve_a, curve_b, tol=None", &extrema>(
        "Closest-point enumeration between any two 3D curves.\n"
        "\n"
        "Every local minimum of the distance over the curves' parameter domains,\n"
        "including minima at the ends of bounded curves, comes as a\n"
        "`(first_param, second_param, distance)` tuple; the tuples are ordered by\n"
        "distance. Parallel lines, concentric circles and other continuous\n"
        "families of equal minima report the distance once, with a\n"
        "representative pair.\n"
        "\n"
        "Use the analytic methods when classification matters.");
}

}  // namespace tavrilon::py
