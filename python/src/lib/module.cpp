/*
 * Defines the tavrilon extension module and creates its module object on request.
 */
#include "module.hpp"

namespace tavrilon::py {
static PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "tavrilon", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
PyObject* init_module() { return PyModule_Create(&module_def); }
}
