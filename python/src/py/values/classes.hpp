#pragma once
// The Python classes of the value types: Point3D, Point2D, Vector3D, Vector2D,
// Axis3D, Frame3D, Tolerance, Transform, BoundingBox3D, Discretization2D and
// Discretization3D.

#include "discretization/discretization.hpp"
#include "py/binding/convert.hpp"
#include "py/binding/instance.hpp"
#include "values/axis.hpp"
#include "values/bounding_box_3d.hpp"
#include "values/frame.hpp"
#include "values/point.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"

namespace tavrilon::py {

TAVRILON_PY_CLASS(Point3D);
TAVRILON_PY_CLASS(Point2D);
TAVRILON_PY_CLASS(Vector3D);
TAVRILON_PY_CLASS(Vector2D);
TAVRILON_PY_CLASS(Axis3D);
TAVRILON_PY_CLASS(Frame3D);
// Tolerance is declared with the `tol` conversion (binding/convert.hpp).
TAVRILON_PY_CLASS(Transform);
TAVRILON_PY_CLASS(BoundingBox3D);
TAVRILON_PY_CLASS(Discretization2D);
TAVRILON_PY_CLASS(Discretization3D);

}  // namespace tavrilon::py
