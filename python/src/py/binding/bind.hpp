#pragma once
// Binding of positional and keyword arguments to a callable's parameters, with
// the interpreter-style TypeError texts. Both call forms (vectorcall arrays with
// keyword names, and tuple plus dict for constructors) report identically.

#include <cstddef>
#include <string_view>

#include "py/binding/python.hpp"

namespace tavrilon::py {

struct CallSpec {
    const char* full_name;          // "Frame3D.__new__()", "intersect_marching()"
    const std::string_view* names;  // parameter names, in order
    std::size_t count;
    std::size_t required;
    PyObject** interned;            // lazily interned names, `count` slots
};

// Fills out[0..count) with borrowed references (nullptr where not passed).
// Returns false with TypeError set on the first binding problem.
bool bind_vector(const CallSpec& spec, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out);
bool bind_tuple(const CallSpec& spec, PyObject* args, PyObject* kwargs, PyObject** out);

}  // namespace tavrilon::py
