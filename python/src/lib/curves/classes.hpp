#pragma once
// The Python classes of the analytic curves, registered in `tavrilon.curves`.

#include "binding/instance.hpp"
#include "binding/to_py.hpp"
#include "curves/bspline_curve.hpp"
#include "curves/circle.hpp"
#include "curves/ellipse.hpp"
#include "curves/hyperbola.hpp"
#include "curves/line.hpp"
#include "curves/parabola.hpp"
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

using PyLine3D = PyClass<Line3D>;
using PyCircle3D = PyClass<Circle3D>;
using PyEllipse3D = PyClass<Ellipse3D>;
using PyParabola3D = PyClass<Parabola3D>;
using PyHyperbola3D = PyClass<Hyperbola3D>;
using PyBSplineCurve3D = PyClass<BSplineCurve3D>;
using PyLine2D = PyClass<Line2D>;
using PyCircle2D = PyClass<Circle2D>;

// A curve projection reaches Python as the tuple (parameter, distance).
template <>
struct ToPy<CurveProjection> {
    static PyObject* convert(const CurveProjection& p) {
        PyObject* items[] = {PyFloat_FromDouble(p.parameter), PyFloat_FromDouble(p.distance)};
        return pack_tuple(items, 2);
    }
};

}  // namespace tavrilon::py
