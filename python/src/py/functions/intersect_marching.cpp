// intersect_marching(surface_a, surface_b, tol=None).
#include <vector>

#include "intersect/marching/marching.hpp"
#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/functions/functions.hpp"
#include "py/surfaces/classes.hpp"

namespace tavrilon::py {

namespace {

// Each traced curve moved into a new BSplineCurve3D, in tracing order.
Converted<std::vector<BSplineCurve3D>> march(const Surface& a, const Surface& b, const Tol& tol) {
    // The vector is not const, because the loop below moves each curve out of it.
    std::vector<BSplineCurve3D> curves = marching_intersection(a, b, tol);
    // The list starts with empty slots, one per curve. With no curves it is returned as it is, so
    // surfaces that miss give `[]` and not `None`.
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(curves.size()));
    if (list == nullptr) return nullptr;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        PyObject* item = to_py(std::move(curves[i]));
        if (item == nullptr) {
            // Dropping the list also releases the items already stored; slots not yet filled are
            // null and are skipped.
            Py_DECREF(list);
            return nullptr;
        }
        // PyList_SetItem takes over the reference to item, so it must not be released here.
        PyList_SetItem(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace

PyMethodDef intersect_marching_function() {
    return module_function<"intersect_marching", "surface_a, surface_b, tol=None", &march>(
        "Marching surface-surface intersection of any two surfaces.\n"
        "\n"
        "Traces the meeting curves numerically and fits B-spline approximants.\n"
        "Returns one `BSplineCurve3D` per traced loop or arc, empty when the\n"
        "surfaces miss.");
}

}  // namespace tavrilon::py
