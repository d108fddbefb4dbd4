/*
 * Declares the function that creates the module object for Python.
 */
#pragma once
#include "binding/python.hpp"

namespace tavrilon::py {
PyObject* init_module();
}
