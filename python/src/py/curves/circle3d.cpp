// Circle3D.
#include "py/curves/discretize_rows.hpp"
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for the 3D circle. The factories and the closed-form measures are listed
// here; evaluation, projection, bounds, intersection and discretization come from functions shared
// with the other curves, each adding its rows to `b` before `b.build()` produces the type.
PyTypeObject* PyClass<Circle3D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_angle,
        "Projects `point` onto the curve, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the curve, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter in [0, 2*pi) of a point lying on the circle.",
    };
    ClassBuilder<Circle3D> b(curves_module, "A circle in 3D, parametrized by the angle from its frame's x direction.");
    // `Circle3D::make` and the other factories already take the arguments Python passes, so they
    // are bound directly, without the unpacking lambda that Circle2D needs.
    b.constructor<"center, normal, radius", &Circle3D::make>()
        .static_method<"from_axis", "axis, radius", &Circle3D::from_axis>(
            "Build a circle from an axis (center + normal) and a radius.")
        .static_method<"from_frame", "frame, radius", &Circle3D::from_frame>(
            "Build a circle from a placement frame and a radius.")
        .static_method<"from_three_points", "p1, p2, p3", &Circle3D::from_three_points>(
            "Build the circle through three non-collinear points; the curve starts\n"
            "at the first point.")
        .method<"center", "", [](const Circle3D& c) { return c.center(); }>("The circle center.")
        .method<"normal", "", [](const Circle3D& c) { return c.normal(); }>("The unit normal of the circle's plane.")
        .method<"radius", "", [](const Circle3D& c) { return c.radius(); }>("The circle radius.")
        .method<"circumference", "", [](const Circle3D& c) { return c.circumference(); }>(
            "The circumference (`2*PI*radius`).")
        .method<"disk_area", "", [](const Circle3D& c) { return c.disk_area(); }>(
            "The enclosed disk area (`PI*radius^2`).");
    add_evaluation(b, docs);
    add_point_queries<Circle3D, Point3D>(b, docs);
    add_parameter_of<Circle3D, Point3D>(b, docs);
    // The range is half-open because 0 and 2π are the same point of the circle, whereas the
    // B-spline form below covers the closed interval.
    add_bounds_and_transformed(b, one_turn_doc,
                               "Image of this circle under `transform` (raises ValueError for a\n"
                               "collapsing transform).");
    add_bounding_box(b);
    // The result has to be rational: no polynomial B-spline can represent a circle exactly.
    add_to_bspline(b, "The circle as an exact periodic rational quadratic B-spline over\n`[0, 2π]`.");
    // The work is done by the free function `circle_on_surface`, whose result is passed on
    // unchanged. Unlike the ellipse, this class offers a working conversion, so it does not use
    // `add_parametrize_unavailable`.
    b.method<"parametrize_on", "surface, tol=None",
             [](const Circle3D& c, const Surface& s, const Tol& tol) { return circle_on_surface(c, s, tol); }>(
        "Compute this circle's 2D representation in a surface's (u, v) space.\n"
        "\n"
        "Raises `ValueError` if no closed-form representation exists for the\n"
        "pair, or if the circle does not lie on the surface within `tol`\n"
        "(`Tolerance.default()` when omitted).");
    add_intersect_rows(b);
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the circle"));
    return b.build();
}

}  // namespace tavrilon::py
