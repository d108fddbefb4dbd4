#include "py/functions/curve_arg.hpp"

#include <string>

namespace tavrilon::py {

std::optional<CurveArg> extract_curve_arg(PyObject* obj) {
    PyTypeObject* trimmed = PyClass<TrimmedCurve3D>::type();
    if (trimmed == nullptr) return std::nullopt;
    if (Py_TYPE(obj) == trimmed) return CurveArg(value_of<TrimmedCurve3D>(obj));
    if (auto curve = extract_curve3d(obj)) return CurveArg(std::move(*curve));
    // The refusal of the 3D curves gives way to this one, which also names
    // TrimmedCurve3D; any other failure stands.
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, std::string(curve_arg_refusal).c_str());
    }
    return std::nullopt;
}

}  // namespace tavrilon::py
