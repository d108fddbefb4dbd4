// Test program entry: embeds the interpreter with the module built in.
#include <gtest/gtest.h>

#include "embedded.hpp"
#include "py/binding/python.hpp"
#include "py/module.hpp"

namespace tavrilon::py::testing {

PyObject* make_probe_module();

namespace {

PyObject* run_code(const char* code, int mode, PyObject* globals) {
    PyObject* compiled = Py_CompileString(code, "<test>", mode);
    PyObject* result = compiled != nullptr ? PyEval_EvalCode(compiled, globals, globals) : nullptr;
    Py_XDECREF(compiled);
    return result;
}

}  // namespace

PyObject* evaluate(const char* expression) {
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    Py_XDECREF(run_code("from tavrilon import *\nfrom tavrilon.curves import *\nfrom tavrilon.surfaces import *\n",
                        Py_file_input, globals));
    PyObject* result = run_code(expression, Py_eval_input, globals);
    Py_DECREF(globals);
    return result;
}

std::string run(const std::string& code) {
    PyObject* globals = PyDict_New();
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    PyObject* result = run_code(code.c_str(), Py_file_input, globals);
    Py_DECREF(globals);
    if (result != nullptr) {
        Py_DECREF(result);
        return "";
    }
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = "<unknown>";
    PyObject* name = type != nullptr ? PyObject_GetAttrString(type, "__name__") : nullptr;
    PyObject* str = value != nullptr ? PyObject_Str(value) : nullptr;
    if (name != nullptr && str != nullptr) {
        text = std::string(PyUnicode_AsUTF8AndSize(name, nullptr)) + ": " + PyUnicode_AsUTF8AndSize(str, nullptr);
    }
    Py_XDECREF(name);
    Py_XDECREF(str);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

}  // namespace tavrilon::py::testing

// The embedded interpreter is never finalised, so its allocations outlive the
// run by design; leak reports would only describe the interpreter.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PyImport_AppendInittab("tavrilon", &tavrilon::py::init_module);
    PyImport_AppendInittab("_probe", &tavrilon::py::testing::make_probe_module);
    Py_Initialize();
    const int rc = RUN_ALL_TESTS();
    // The interpreter is left running: the module's types live for the process.
    return rc;
}
