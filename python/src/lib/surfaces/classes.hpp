#pragma once
// The Python classes of the analytic surfaces (Plane, Cylinder, Cone, Sphere,
// Torus) and the extraction of any of them as a library Surface.

#include <optional>

#include "binding/instance.hpp"
#include "binding/python.hpp"
#include "surfaces/surface.hpp"

namespace tavrilon::py {

TAVRILON_PY_CLASS(Plane);
TAVRILON_PY_CLASS(Cylinder);
TAVRILON_PY_CLASS(Cone);
TAVRILON_PY_CLASS(Sphere);
TAVRILON_PY_CLASS(Torus);

using PyPlane = PyClass<Plane>;
using PyCylinder = PyClass<Cylinder>;
using PyCone = PyClass<Cone>;
using PySphere = PyClass<Sphere>;
using PyTorus = PyClass<Torus>;

// Any Python surface object as a library Surface holding a copy of its value,
// tried in the order Plane, Cylinder, Cone, Sphere, Torus; nothing, with a
// TypeError set, for any other object.
std::optional<Surface> extract_surface(PyObject* obj);

}  // namespace tavrilon::py
