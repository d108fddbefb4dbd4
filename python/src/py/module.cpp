/*
 * Builds the `tavrilon` extension module and hands out one shared instance of it. init_module
 * first ties the process to the interpreter that imports it first, then returns the module already
 * built or creates and fills a new one. Filling adds the value classes, the `curves` and
 * `surfaces` submodules and the module functions, and passes each through add_object so that
 * `__all__` matches the attributes. A failed step returns false or nullptr up to init_module,
 * which drops the partial module.
 */
#include "py/module.hpp"

#include <atomic>
#include <cstdint>

#include "py/binding/errors.hpp"
#include "py/registry.hpp"

namespace tavrilon::py {
namespace {

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "tavrilon", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// The value -1 means that no interpreter has claimed the module yet.
std::atomic<std::int64_t> first_interpreter{-1};
// Holds a strong reference of its own, and stays null until a module has been filled completely.
PyObject* created_module = nullptr;

// Appends `name` to module.__all__ (created on first use), then sets the attribute.
bool add_object(PyObject* module, const char* name, PyObject* value) {
    PyObject* all = PyObject_GetAttrString(module, "__all__");
    if (all == nullptr) {
        PyErr_Clear();
        all = PyList_New(0);
        if (all == nullptr || PyObject_SetAttrString(module, "__all__", all) != 0) {
            Py_XDECREF(all);
            return false;
        }
    }
    PyObject* text = PyUnicode_FromString(name);
    const bool ok = text != nullptr && PyList_Append(all, text) == 0 &&
                    PyObject_SetAttrString(module, name, value) == 0;
    Py_XDECREF(text);
    Py_DECREF(all);
    return ok;
}

bool add_classes(PyObject* module, std::span<const ClassEntry> classes) {
    for (const ClassEntry& entry : classes) {
        PyTypeObject* type = entry.type();
        if (type == nullptr || !add_object(module, entry.name, reinterpret_cast<PyObject*>(type))) return false;
    }
    return true;
}

// A submodule created by name alone, with its classes and an `__all__`.
PyObject* make_submodule(const char* name, std::span<const ClassEntry> classes) {
    PyObject* sub = PyModule_New(name);
    if (sub == nullptr) return nullptr;
    // The list is set before any class is added, so that a submodule without classes still has an
    // `__all__`.
    PyObject* all = PyList_New(0);
    const bool ok = all != nullptr && PyObject_SetAttrString(sub, "__all__", all) == 0 && add_classes(sub, classes);
    Py_XDECREF(all);
    if (!ok) {
        Py_DECREF(sub);
        return nullptr;
    }
    return sub;
}

bool add_submodule(PyObject* module, PyObject* sub) {
    PyObject* name = PyModule_GetNameObject(sub);
    if (name == nullptr) return false;
    // The text points into a buffer owned by `name`, which must therefore be released only after
    // add_object.
    const char* text = PyUnicode_AsUTF8AndSize(name, nullptr);
    const bool ok = text != nullptr && add_object(module, text, sub);
    Py_DECREF(name);
    return ok;
}

bool tavrilon_module(PyObject* module) {
    if (internal_failure_type() == nullptr) return false;
    if (!add_classes(module, value_classes())) return false;

    PyObject* curves = make_submodule("curves", curve_classes());
    if (curves == nullptr) return false;
    bool ok = add_submodule(module, curves);
    PyObject* surfaces = ok ? make_submodule("surfaces", surface_classes()) : nullptr;
    ok = surfaces != nullptr && add_submodule(module, surfaces);
    if (ok) {
        PyObject* sys = PyImport_ImportModule("sys");
        PyObject* modules = sys != nullptr ? PyObject_GetAttrString(sys, "modules") : nullptr;
        Py_XDECREF(sys);
        // These entries make `import tavrilon.curves` work: the parent is no package, so the
        // import system could not find the submodules on a path.
        ok = modules != nullptr && PyMapping_SetItemString(modules, "tavrilon.curves", curves) == 0 &&
             PyMapping_SetItemString(modules, "tavrilon.surfaces", surfaces) == 0;
        Py_XDECREF(modules);
    }
    Py_DECREF(curves);
    Py_XDECREF(surfaces);
    if (!ok) return false;

    // The loop takes a reference because the function object keeps a pointer to its PyMethodDef; a
    // copy local to the loop would leave it dangling.
    for (PyMethodDef& def : module_functions()) {
        PyObject* function = PyCFunction_NewEx(&def, module, nullptr);
        if (function == nullptr) return false;
        PyObject* name = PyObject_GetAttrString(function, "__name__");
        const char* text = name != nullptr ? PyUnicode_AsUTF8AndSize(name, nullptr) : nullptr;
        ok = text != nullptr && add_object(module, text, function);
        Py_XDECREF(name);
        Py_DECREF(function);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

PyObject* init_module() {
    return guarded([]() -> PyObject* {
        PyInterpreterState* interpreter = PyInterpreterState_Get();
        const std::int64_t id = PyInterpreterState_GetID(interpreter);
        if (id == -1 && PyErr_Occurred()) return nullptr;
        std::int64_t expected = -1;
        // A failed exchange writes the stored id into `expected`. If interpreter 0 came first, its
        // next import finds 0 and passes, while interpreter 1 finds 0 and is refused.
        if (!first_interpreter.compare_exchange_strong(expected, id) && expected != id) {
            PyErr_SetString(PyExc_ImportError,
                            "tavrilon does not support sub-interpreters: it can be imported only in the "
                            "interpreter that imported it first");
            return nullptr;
        }
        if (created_module != nullptr) {
            Py_INCREF(created_module);
            return created_module;
        }
        PyObject* module = PyModule_Create(&module_def);
        if (module == nullptr) return nullptr;
        if (!tavrilon_module(module)) {
            Py_DECREF(module);
            return nullptr;
        }
        created_module = module;
        // The reference from PyModule_Create now belongs to `created_module`, so the caller needs
        // a second one.
        Py_INCREF(created_module);
        return created_module;
    });
}

}  // namespace tavrilon::py
