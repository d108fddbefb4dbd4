// A hand-written METH_FASTCALL function with no binding layer, used as the
// yardstick for the cost of the module's call boundary: it checks one argument
// of tavrilon.Point3D's type and returns a new Point3D holding its coordinates.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstring>

namespace {

// An owned reference taken at module init and kept from then on; copy_point compares against it
// and allocates from it.
PyTypeObject* point_type = nullptr;

// The object header followed directly by three doubles. copy_point reads and writes Point3D
// objects through this layout, so it must match theirs.
struct RawPoint {
    PyObject ob_base;
    double xyz[3];
};

PyObject* copy_point(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // The count is tested first, so args[0] is read only when it exists. The type must match
    // exactly; a subclass is refused.
    if (nargs != 1 || kwnames != nullptr || Py_TYPE(args[0]) != point_type) {
        PyErr_SetString(PyExc_TypeError, "copy_point(p) takes one Point3D");
        return nullptr;
    }
    PyObject* obj = PyType_GenericAlloc(point_type, 0);
    if (obj == nullptr) return nullptr;
    std::memcpy(reinterpret_cast<RawPoint*>(obj)->xyz, reinterpret_cast<RawPoint*>(args[0])->xyz, sizeof(double) * 3);
    return obj;
}

// A constructor doing the least work: three floats from the argument tuple.
PyObject* raw_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    if (kwargs != nullptr || PyTuple_Size(args) != 3) {
        PyErr_SetString(PyExc_TypeError, "RawPoint(x, y, z)");
        return nullptr;
    }
    double xyz[3];
    for (Py_ssize_t i = 0; i < 3; ++i) {
        xyz[i] = PyFloat_AsDouble(PyTuple_GetItem(args, i));
        // PyFloat_AsDouble returns -1.0 on failure, but -1.0 is also a valid coordinate, so only a
        // pending error tells them apart.
        if (xyz[i] == -1.0 && PyErr_Occurred()) return nullptr;
    }
    PyObject* obj = PyType_GenericAlloc(type, 0);
    if (obj == nullptr) return nullptr;
    std::memcpy(reinterpret_cast<RawPoint*>(obj)->xyz, xyz, sizeof xyz);
    return obj;
}

void raw_dealloc(PyObject* obj) {
    // The type is read before the memory is freed. An instance of a heap type owns a reference to
    // that type, which is released last.
    PyTypeObject* type = Py_TYPE(obj);
    PyObject_Free(obj);
    Py_DECREF(type);
}

PyType_Slot raw_slots[] = {{Py_tp_new, reinterpret_cast<void*>(&raw_new)},
                           {Py_tp_dealloc, reinterpret_cast<void*>(&raw_dealloc)},
                           {0, nullptr}};
PyType_Spec raw_spec = {"_boundary_baseline.RawPoint", sizeof(RawPoint), 0, Py_TPFLAGS_DEFAULT, raw_slots};

PyMethodDef methods[] = {
    {"copy_point", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&copy_point)),
     METH_FASTCALL | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The size -1 says the module keeps its state in globals, here point_type.
PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_boundary_baseline", nullptr, -1, methods, nullptr, nullptr, nullptr, nullptr};

}  // namespace

PyMODINIT_FUNC PyInit__boundary_baseline(void) {
    PyObject* tavrilon = PyImport_ImportModule("tavrilon");
    if (tavrilon == nullptr) return nullptr;
    // The attribute comes back as a new reference, so the type outlives the release of the module
    // below.
    point_type = reinterpret_cast<PyTypeObject*>(PyObject_GetAttrString(tavrilon, "Point3D"));
    Py_DECREF(tavrilon);
    if (point_type == nullptr) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    PyObject* raw = module != nullptr ? PyType_FromSpec(&raw_spec) : nullptr;
    // PyModule_AddObject takes over the reference to raw only on success. On failure raw is still
    // owned here, and either pointer may be null, hence the XDECREF calls.
    if (raw == nullptr || PyModule_AddObject(module, "RawPoint", raw) != 0) {
        Py_XDECREF(raw);
        Py_XDECREF(module);
        return nullptr;
    }
    return module;
}
