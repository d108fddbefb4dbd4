// TrimmedCurve2D.
#include "curves/discretize_rows.hpp"
#include "curves/trimmed_rows.hpp"

namespace tavrilon::py {
namespace {

template <class T>
bool try_extract(PyObject* obj, std::optional<Curve2D>& out) {
    PyTypeObject* type = PyClass<T>::type();
    // Only the exact class matches. A false return may or may not leave an error set, which the
    // caller checks before setting its own.
    if (type == nullptr || Py_TYPE(obj) != type) return false;
    out.emplace(value_of<T>(obj));
    return true;
}

// A Line2D or Circle2D object as a library Curve2D holding a copy of its value.
std::optional<Curve2D> extract_curve2d(PyObject* obj) {
    std::optional<Curve2D> out;
    // The chain stops at the first class that matches, so out is filled at most once.
    if (try_extract<Line2D>(obj, out) || try_extract<Circle2D>(obj, out)) return out;
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "expected a tavrilon 2D curve (Line2D or Circle2D)");
    return std::nullopt;
}

// The same limit for every trimmed curve, whatever its basis; the row builder takes it as a
// template argument.
std::uint32_t max_order(const TrimmedCurve2D&) { return any_order; }

PyObject* make_trimmed(PyObject* basis, double first, double last) {
    std::optional<Curve2D> curve = extract_curve2d(basis);
    // extract_curve2d has already set the Python error, so null is simply passed on.
    if (!curve) return nullptr;
    // The extracted curve is a copy, so it can be moved into the trimmed curve without touching
    // the Python basis object.
    return to_py(TrimmedCurve2D::make(std::move(*curve), first, last));
}

}  // namespace

PyTypeObject* PyClass<TrimmedCurve2D>::build() {
    ClassBuilder<TrimmedCurve2D> b(
        curves_module,
        "A 2D curve restricted to the parameter range `[first, last]` of a\n"
        "basis curve: a line segment or a circular arc, typically a trimmed\n"
        "pcurve in a surface's (u, v) parameter space. Mirrors `TrimmedCurve3D`.");
    b.constructor<"basis, first, last", &make_trimmed>();
    add_trimmed_rows<TrimmedCurve2D, &max_order>(b, "Evaluate the derivative of the given order (>= 1) at `u`.");
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the trimmed curve"));
    return b.build();
}

}  // namespace tavrilon::py
