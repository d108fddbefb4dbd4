/*
 * Holds the tables of what the Python module registers: value, curve and surface classes, and the
 * free functions. Each accessor returns a span over a function-local static array, so the span
 * stays valid after the call and repeated calls see the same storage. A class entry carries a
 * pointer to the type accessor instead of the type object, so listing a class here does not create
 * it.
 */
#include "py/registry.hpp"

#include <array>

#include "py/curves/classes.hpp"
#include "py/functions/functions.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

std::span<const ClassEntry> value_classes() {
    static const ClassEntry entries[] = {
        entry_of<Point3D>(),       entry_of<Point2D>(),          entry_of<Vector3D>(),         entry_of<Vector2D>(),
        entry_of<Axis3D>(),        entry_of<Frame3D>(),          entry_of<Tolerance>(),        entry_of<Transform>(),
        entry_of<BoundingBox3D>(), entry_of<Discretization2D>(), entry_of<Discretization3D>(),
    };
    return entries;
}

std::span<const ClassEntry> curve_classes() {
    static const ClassEntry entries[] = {
        entry_of<Line3D>(),         entry_of<Circle3D>(),       entry_of<Ellipse3D>(), entry_of<Parabola3D>(),
        entry_of<Hyperbola3D>(),    entry_of<BSplineCurve3D>(), entry_of<Line2D>(),    entry_of<Circle2D>(),
        entry_of<TrimmedCurve3D>(), entry_of<TrimmedCurve2D>(),
    };
    return entries;
}

std::span<const ClassEntry> surface_classes() {
    static const ClassEntry entries[] = {
        entry_of<Plane>(),  entry_of<Cylinder>(), entry_of<Cone>(),
        entry_of<Sphere>(), entry_of<Torus>(),    entry_of<BSplineSurface>(),
    };
    return entries;
}

// The module functions in their order.
std::span<PyMethodDef> module_functions() {
    // Not const, since CPython takes method tables as mutable pointers and the function objects
    // made from an entry keep pointing at it. No null entry closes the table, so a reader must go
    // by the length of the span.
    static PyMethodDef entries[] = {
        intersect_curve_surface_function(), intersect_marching_function(),    parametrize_numeric_function(),
        curve_curve_extrema_function(),     intersect_curve_curve_function(),
    };
    return entries;
}

}  // namespace tavrilon::py
