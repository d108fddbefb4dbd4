#include "py/functions/curve_arg.hpp"

#include <string>

#include "intersect/numeric/curve_beziers.hpp"

namespace tavrilon::py {

namespace {

// The searches read a B-spline's span tree (a large one's excepted). Built in
// the caller's object, the copy a search receives carries it, and every later
// call finds it built instead of building it again on its own copy.
void build_span_tree(const BSplineCurve3D* spline) {
    if (spline != nullptr && !large_spline(*spline)) spline->span_tree();
}

}  // namespace

std::optional<CurveArg> extract_curve_arg(PyObject* obj) {
    PyTypeObject* trimmed = PyClass<TrimmedCurve3D>::type();
    PyTypeObject* spline = PyClass<BSplineCurve3D>::type();
    if (trimmed == nullptr || spline == nullptr) return std::nullopt;
    if (Py_TYPE(obj) == trimmed) {
        const TrimmedCurve3D& curve = value_of<TrimmedCurve3D>(obj);
        build_span_tree(curve.basis().get_if<BSplineCurve3D>());
        return CurveArg(curve);
    }
    if (Py_TYPE(obj) == spline) build_span_tree(&value_of<BSplineCurve3D>(obj));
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
