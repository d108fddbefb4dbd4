/*
 * Lists the classes in three groups (values, curves, surfaces), pairing a name with the address of
 * the function that yields its type object. Only addresses are taken here, so asking for a list
 * runs none of those functions. The spans view static tables, which stay valid for as long as the
 * program runs. The function list is an empty span, so a loop over it does nothing.
 */
#include "registry.hpp"

#include <array>

#include "curves/classes.hpp"
#include "surfaces/classes.hpp"
#include "values/classes.hpp"

namespace tavrilon::py {

std::span<const ClassEntry> value_classes() {
    // Static storage keeps the returned span valid after the function ends; a plain local array
    // would leave it dangling.
    static const ClassEntry entries[] = {
        {"Point3D", &PyPoint3D::type},
        {"Point2D", &PyPoint2D::type},
        {"Vector3D", &PyVector3D::type},
        {"Vector2D", &PyVector2D::type},
        {"Axis3D", &PyAxis3D::type},
        {"Frame3D", &PyFrame3D::type},
        {"Tolerance", &PyTolerance::type},
        {"Transform", &PyTransform::type},
        {"BoundingBox3D", &PyBoundingBox3D::type},
        {"Discretization2D", &PyDiscretization2D::type},
        {"Discretization3D", &PyDiscretization3D::type},
    };
    return entries;
}

std::span<const ClassEntry> curve_classes() {
    static const ClassEntry entries[] = {
        {"Line3D", &PyLine3D::type},
        {"Circle3D", &PyCircle3D::type},
        {"Ellipse3D", &PyEllipse3D::type},
        {"Parabola3D", &PyParabola3D::type},
        {"Hyperbola3D", &PyHyperbola3D::type},
        {"BSplineCurve3D", &PyBSplineCurve3D::type},
        {"Line2D", &PyLine2D::type},
        {"Circle2D", &PyCircle2D::type},
        {"TrimmedCurve3D", &PyTrimmedCurve3D::type},
        {"TrimmedCurve2D", &PyTrimmedCurve2D::type},
    };
    return entries;
}

// BSplineSurface joins after Torus.
std::span<const ClassEntry> surface_classes() {
    static const ClassEntry entries[] = {
        {"Plane", &PyPlane::type},
        {"Cylinder", &PyCylinder::type},
        {"Cone", &PyCone::type},
        {"Sphere", &PySphere::type},
        {"Torus", &PyTorus::type},
    };
    return entries;
}

// intersect_curve_surface, intersect_marching, parametrize_numeric,
// curve_curve_extrema, intersect_curve_curve join here in this order.
std::span<PyMethodDef> module_functions() { return {}; }

}  // namespace tavrilon::py
