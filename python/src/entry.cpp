// The module's only exported symbol.
#include "py/module.hpp"

PyMODINIT_FUNC PyInit_tavrilon(void) { return tavrilon::py::init_module(); }
