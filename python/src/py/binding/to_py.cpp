/*
 * Gathers converted items into one tuple; kind_tuple leaves all failure cleanup to pack_tuple.
 */
#include "py/binding/to_py.hpp"

namespace tavrilon::py {

PyObject* pack_tuple(PyObject** items, Py_ssize_t n) {
    bool ok = true;
    for (Py_ssize_t i = 0; i < n; ++i) ok = ok && items[i] != nullptr;
    PyObject* tuple = ok ? PyTuple_New(n) : nullptr;
    if (tuple == nullptr) {
        // Some items may be null here, hence Py_XDECREF.
        for (Py_ssize_t i = 0; i < n; ++i) Py_XDECREF(items[i]);
        return nullptr;
    }
    // PyTuple_SetItem takes over each reference, so success needs no decref.
    for (Py_ssize_t i = 0; i < n; ++i) PyTuple_SetItem(tuple, i, items[i]);
    return tuple;
}

PyObject* kind_tuple(std::string_view name, PyObject* payload) {
    PyObject* items[] = {PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())), payload};
    return pack_tuple(items, 2);
}

}  // namespace tavrilon::py
