// The module's only exported symbol.
#include "module.hpp"

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_tavrilon(void) {
    return tavrilon::py::init_module();
}
