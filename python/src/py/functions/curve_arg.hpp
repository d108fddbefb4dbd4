#pragma once
// The curve argument of the module functions: any 3D curve object or a
// TrimmedCurve3D, classified like a shape (after the other parameters, its
// TypeError without the argument prefix).

#include <optional>
#include <string_view>

#include "curves/curve_arg.hpp"
#include "py/binding/convert.hpp"
#include "py/curves/classes.hpp"

namespace tavrilon::py {

inline constexpr std::string_view curve_arg_refusal =
    "expected a tavrilon 3D curve (Line3D, Circle3D, Ellipse3D, Parabola3D, Hyperbola3D, BSplineCurve3D or "
    "TrimmedCurve3D)";

// A TrimmedCurve3D as the trimmed variant, any 3D curve as the whole variant;
// nothing, with a TypeError set, for any other object.
std::optional<CurveArg> extract_curve_arg(PyObject* obj);

template <>
struct Converter<CurveArg> {
    static constexpr auto annotation = Converter<Curve3D>::annotation + " | " + class_name_text<TrimmedCurve3D>;
    static constexpr bool deferred = true;
    std::optional<CurveArg> v;
    bool load(PyObject* obj) {
        if (obj == nullptr) missing_default();
        v = extract_curve_arg(obj);
        return v.has_value();
    }
    const CurveArg& get() const { return *v; }
};

}  // namespace tavrilon::py
