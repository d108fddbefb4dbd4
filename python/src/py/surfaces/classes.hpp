#pragma once
// The Python classes of the surfaces (Plane, Cylinder, Cone, Sphere, Torus,
// BSplineSurface) and the extraction of any of them as a library Surface.

#include <optional>
#include <string_view>

#include "py/binding/instance.hpp"
#include "py/binding/python.hpp"
#include "py/binding/variant.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon::py {

TAVRILON_PY_CLASS(Plane);
TAVRILON_PY_CLASS(Cylinder);
TAVRILON_PY_CLASS(Cone);
TAVRILON_PY_CLASS(Sphere);
TAVRILON_PY_CLASS(Torus);
TAVRILON_PY_CLASS(BSplineSurface);

// The surface variant, as a parameter and as a result.
template <>
struct ShapeClasses<Surface> {
    static constexpr std::string_view refusal =
        "expected a tavrilon surface (Plane, Cylinder, Cone, Sphere, Torus or BSplineSurface)";
};

// Any Python surface object as a library Surface holding a copy of its value;
// nothing, with a TypeError set, for any other object.
inline std::optional<Surface> extract_surface(PyObject* obj) { return extract_shape<Surface>(obj); }

}  // namespace tavrilon::py
