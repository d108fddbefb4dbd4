#pragma once
// The Python classes of the curves, registered in `tavrilon.curves`, and the
// extraction of any 3D curve object as a library Curve3D.

#include <optional>
#include <variant>

#include "binding/instance.hpp"
#include "binding/to_py.hpp"
#include "curves/bspline_curve.hpp"
#include "curves/circle.hpp"
#include "curves/ellipse.hpp"
#include "curves/hyperbola.hpp"
#include "curves/line.hpp"
#include "curves/parabola.hpp"
#include "curves/trimmed_curve.hpp"
#include "projection.hpp"

namespace tavrilon::py {

TAVRILON_PY_CLASS(Line3D);
TAVRILON_PY_CLASS(Circle3D);
TAVRILON_PY_CLASS(Ellipse3D);
TAVRILON_PY_CLASS(Parabola3D);
TAVRILON_PY_CLASS(Hyperbola3D);
TAVRILON_PY_CLASS(BSplineCurve3D);
TAVRILON_PY_CLASS(Line2D);
TAVRILON_PY_CLASS(Circle2D);
TAVRILON_PY_CLASS(TrimmedCurve3D);
TAVRILON_PY_CLASS(TrimmedCurve2D);

using PyLine3D = PyClass<Line3D>;
using PyCircle3D = PyClass<Circle3D>;
using PyEllipse3D = PyClass<Ellipse3D>;
using PyParabola3D = PyClass<Parabola3D>;
using PyHyperbola3D = PyClass<Hyperbola3D>;
using PyBSplineCurve3D = PyClass<BSplineCurve3D>;
using PyLine2D = PyClass<Line2D>;
using PyCircle2D = PyClass<Circle2D>;
using PyTrimmedCurve3D = PyClass<TrimmedCurve3D>;
using PyTrimmedCurve2D = PyClass<TrimmedCurve2D>;

// A curve projection reaches Python as the tuple (parameter, distance).
template <>
struct ToPy<CurveProjection> {
    static PyObject* convert(const CurveProjection& p) {
        PyObject* items[] = {PyFloat_FromDouble(p.parameter), PyFloat_FromDouble(p.distance)};
        return pack_tuple(items, 2);
    }
};

// A curve variant reaches Python as a new object of the held curve's class.
template <class V>
    requires(std::is_same_v<V, Curve3D> || std::is_same_v<V, Curve2D>)
struct ToPy<V> {
    static PyObject* convert(const V& curve) {
        return std::visit([](const auto& c) { return new_object<std::remove_cvref_t<decltype(c)>>(c); },
                          curve.variant());
    }
};

// Any Python 3D curve object as a library Curve3D holding a copy of its value,
// tried in the order Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D
// (BSplineCurve3D joins last); nothing, with a TypeError set, for any other
// object, a TrimmedCurve3D included.
std::optional<Curve3D> extract_curve3d(PyObject* obj);

}  // namespace tavrilon::py
