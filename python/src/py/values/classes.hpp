#pragma once
// The Python classes of the value types: Point3D, Point2D, Vector3D, Vector2D,
// Axis3D, Frame3D, Tolerance, Transform, BoundingBox3D, Discretization2D and
// Discretization3D.

#include "values/axis.hpp"
#include "py/binding/convert.hpp"
#include "py/binding/instance.hpp"
#include "values/bounding_box_3d.hpp"
#include "discretization/discretization.hpp"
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

using PyPoint3D = PyClass<Point3D>;
using PyPoint2D = PyClass<Point2D>;
using PyVector3D = PyClass<Vector3D>;
using PyVector2D = PyClass<Vector2D>;
using PyAxis3D = PyClass<Axis3D>;
using PyFrame3D = PyClass<Frame3D>;
using PyTolerance = PyClass<Tolerance>;
using PyTransform = PyClass<Transform>;
using PyBoundingBox3D = PyClass<BoundingBox3D>;
using PyDiscretization2D = PyClass<Discretization2D>;
using PyDiscretization3D = PyClass<Discretization3D>;

}  // namespace tavrilon::py
