// The module's only exported symbol.
#include "module.hpp"

PyMODINIT_FUNC PyInit_tavrilon(void) {
    return tavrilon::py::init_module();
}
