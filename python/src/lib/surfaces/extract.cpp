/*
 * Finds which surface class an object belongs to by trying one type after another, and copies the
 * value into a Surface on the first match.
 */
#include "binding/errors.hpp"
#include "surfaces/classes.hpp"

namespace tavrilon::py {
namespace {

template <class T>
bool try_extract(PyObject* obj, std::optional<Surface>& out) {
    PyTypeObject* type = PyClass<T>::type();
    // The comparison is exact, so an instance of a subclass does not match.
    if (type == nullptr || Py_TYPE(obj) != type) return false;
    out.emplace(value_of<T>(obj));
    return true;
}

}  // namespace

std::optional<Surface> extract_surface(PyObject* obj) {
    std::optional<Surface> out;
    if (try_extract<Plane>(obj, out) || try_extract<Cylinder>(obj, out) || try_extract<Cone>(obj, out) ||
        try_extract<Sphere>(obj, out) || try_extract<Torus>(obj, out)) {
        return out;
    }
    // An error already pending is kept instead of being replaced by the general message.
    if (!PyErr_Occurred()) {
        PyErr_SetString(PyExc_TypeError,
                        "expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)");
    }
    return std::nullopt;
}

}  // namespace tavrilon::py
