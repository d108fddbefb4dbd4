/*
 * Sets the TypeError for an operand outside the receiver's accepted classes and returns nullptr,
 * so that the dispatching method can return the call's value directly.
 */
#include "py/intersect/dispatch.hpp"

namespace tavrilon::py {

PyObject* raise_unsupported(std::string_view receiver, std::string_view accepted, PyObject* other) {
    PyObject* name = PyType_GetName(Py_TYPE(other));
    if (name == nullptr) return nullptr;
    const std::string head = std::string(receiver) + ".intersect supports " + std::string(accepted) + ", not ";
    PyErr_Format(PyExc_TypeError, "%s%U", head.c_str(), name);
    Py_DECREF(name);
    return nullptr;
}

}  // namespace tavrilon::py
