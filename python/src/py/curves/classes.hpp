#pragma once
// The Python classes of the curves, registered in `tavrilon.curves`, and the
// extraction of any 3D curve object as a library Curve3D.

#include <optional>
#include <string_view>
#include <tuple>

#include "curves/analytic/circle.hpp"
#include "curves/analytic/ellipse.hpp"
#include "curves/analytic/hyperbola.hpp"
#include "curves/analytic/line.hpp"
#include "curves/analytic/parabola.hpp"
#include "curves/bspline/bspline_curve.hpp"
#include "curves/trimmed_curve.hpp"
#include "py/binding/instance.hpp"
#include "py/binding/to_py.hpp"
#include "py/binding/variant.hpp"
#include "values/projection.hpp"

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

// A curve projection reaches Python as the tuple (parameter, distance).
inline auto curve_projection_fields(const CurveProjection& p) { return std::tie(p.parameter, p.distance); }
template <>
struct ToPy<CurveProjection> : ToPyFields<&curve_projection_fields> {};

// The curve variants, as parameters and as results.
template <>
struct ShapeClasses<Curve3D> {
    static constexpr std::string_view refusal =
        "expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D or BSplineCurve3D)";
};

template <>
struct ShapeClasses<Curve2D> {
    static constexpr std::string_view refusal = "expected a tavrilon 2D curve (Line2D or Circle2D)";
};

// Any Python 3D curve object as a library Curve3D holding a copy of its value;
// nothing, with a TypeError set, for any other object, a TrimmedCurve3D
// included.
inline std::optional<Curve3D> extract_curve3d(PyObject* obj) { return extract_shape<Curve3D>(obj); }

}  // namespace tavrilon::py
