#pragma once
#include "py/binding/python.hpp"

namespace tavrilon::py {

// Creates the module once per process and returns a new reference to it on
// every initialisation in the same interpreter.
PyObject* init_module();

}  // namespace tavrilon::py
