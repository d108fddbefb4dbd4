/*
 * Accepts True and False by identity and numpy boolean scalars through their own __bool__; other
 * objects, such as 1 or None, are refused with a conversion error. Numpy's type is recognised by
 * its name and module text, so no numpy header is needed.
 */
#include "py/binding/convert.hpp"

#include <cstring>

namespace tavrilon::py {
namespace {

bool text_equals(PyObject* str, const char* expected) {
    return str != nullptr && PyUnicode_Check(str) && PyUnicode_CompareWithASCIIString(str, expected) == 0;
}

// Whether obj's type is numpy's boolean scalar type ("bool_" or "bool" in "numpy").
bool is_numpy_bool(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    PyObject* name = PyType_GetName(type);
    if (name == nullptr) {
        // A failed lookup means "not numpy"; clearing the error lets load_bool report its own.
        PyErr_Clear();
        return false;
    }
    // The name alone is not enough, as Python's own type is also called "bool"; the module
    // decides.
    const bool named = text_equals(name, "bool_") || text_equals(name, "bool");
    Py_DECREF(name);
    if (!named) return false;
    PyObject* module = PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__");
    if (module == nullptr) {
        PyErr_Clear();
        return false;
    }
    const bool from_numpy = text_equals(module, "numpy");
    Py_DECREF(module);
    return from_numpy;
}

}  // namespace

bool load_bool(PyObject* obj, bool& out) {
    if (obj == Py_True) {
        out = true;
        return true;
    }
    if (obj == Py_False) {
        out = false;
        return true;
    }
    if (!is_numpy_bool(obj)) {
        raise_conversion_error(obj, "bool");
        return false;
    }
    // Fetched from the type, the method is not bound, so obj is passed explicitly in the call.
    PyObject* method = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(obj)), "__bool__");
    if (method == nullptr) {
        PyErr_Clear();
        PyObject* name = PyType_GetQualName(Py_TYPE(obj));
        if (name == nullptr) return false;
        PyErr_Format(PyExc_TypeError, "object of type '%U' does not define a '__bool__' conversion", name);
        Py_DECREF(name);
        return false;
    }
    PyObject* result = PyObject_CallFunctionObjArgs(method, obj, nullptr);
    Py_DECREF(method);
    if (result == nullptr) return false;
    if (result != Py_True && result != Py_False) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_TypeError, "__bool__ should return bool");
        return false;
    }
    // Read the answer before releasing the reference.
    out = result == Py_True;
    Py_DECREF(result);
    return true;
}

}  // namespace tavrilon::py
