// parametrize_numeric(curve, surface, n=64, tol=None).
#include <cstdint>
#include <optional>

#include "parametrize/numeric.hpp"
#include "py/binding/define.hpp"
#include "py/functions/curve_arg.hpp"
#include "py/functions/functions.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py {

namespace {

// The samples as a list of (u, v) tuples.
Converted<std::vector<std::pair<double, double>>> parametrize(const CurveArg& curve, const Surface& surface,
                                                              std::optional<std::uint64_t> n, const Tol& tol) {
    const std::vector<Point2D> uvs = parametrize_numeric(curve, surface, n.value_or(64), tol);
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(uvs.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        PyObject* item = to_py(std::pair<double, double>(uvs[i].x, uvs[i].y));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace

PyMethodDef parametrize_numeric_function() {
    return module_function<"parametrize_numeric", "curve, surface, n=64, tol=None", &parametrize>(
        "Numeric curve-on-surface parametrization for pairs without closed form.\n"
        "\n"
        "Samples the curve uniformly (`n` points, at least two), inverts each\n"
        "sample onto the surface and returns the `(u, v)` tuples in order of\n"
        "curve parameter. Evaluating the surface at them recovers the samples\n"
        "where the curve lies on the surface.");
}

}  // namespace tavrilon::py
