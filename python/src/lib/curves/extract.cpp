/*
 * Turns a Python 3D curve object into a Curve3D by testing its type against one curve class after
 * another; the first match copies the value and ends the chain.
 */
#include "binding/errors.hpp"
#include "curves/classes.hpp"

namespace tavrilon::py {
namespace {

template <class T>
bool try_extract(PyObject* obj, std::optional<Curve3D>& out) {
    PyTypeObject* type = PyClass<T>::type();
    // The type must match exactly, so a subclass instance is not taken.
    if (type == nullptr || Py_TYPE(obj) != type) return false;
    out.emplace(value_of<T>(obj));
    return true;
}

}  // namespace

std::optional<Curve3D> extract_curve3d(PyObject* obj) {
    std::optional<Curve3D> out;
    if (try_extract<Line3D>(obj, out) || try_extract<Circle3D>(obj, out) || try_extract<Ellipse3D>(obj, out) ||
        try_extract<Parabola3D>(obj, out) || try_extract<Hyperbola3D>(obj, out) ||
        try_extract<BSplineCurve3D>(obj, out)) {
        return out;
    }
    // An error raised during the tries is kept.
    if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_TypeError,
                        "expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or "
                        "BSplineCurve3D)");
    }
    return std::nullopt;
}

}  // namespace tavrilon::py
