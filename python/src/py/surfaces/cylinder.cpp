// Cylinder.
#include "py/curves/classes.hpp"
#include "py/intersect/rows.hpp"
#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"

namespace tavrilon::py {

PyTypeObject* PyClass<Cylinder>::build() {
    ClassBuilder<Cylinder> b(surfaces_module,
                             "An infinite circular cylinder; u is the angle around the axis, v the\n"
                             "height along it.");
    // `from_circle` asks for no radius because the circle carries it. Its argument is a curve
    // object, which is why this file includes the curve classes while the other analytic surfaces
    // do not.
    b.constructor<"center, axis_direction, radius", &Cylinder::make>()
        .static_method<"from_axis", "axis, radius", &Cylinder::from_axis>("Build a cylinder from an axis and a radius.")
        .static_method<"from_circle", "circle", &Cylinder::from_circle>(
            "Build the cylinder containing a circle (axis through the circle\n"
            "center, along its normal).")
        .static_method<"from_frame", "frame, radius", &Cylinder::from_frame>(
            "Build a cylinder from a placement frame (axis = frame z direction).")
        .method<"radius", "", [](const Cylinder& c) { return c.radius(); }>("The cylinder radius.");
    // The angle u closes after a turn and the height v has no end, so the class also takes the
    // `bounding_box` that answers `None`.
    add_analytic_surface_queries(b, "cylinder", WHOLE_TURN, UNBOUNDED);
    add_no_surface_box(b);
    add_intersect_rows(b);
    // The caller must give a finite height range; there is no conversion of the whole cylinder.
    add_to_bspline_patch(b, rational_patch_doc);
    return b.build();
}

}  // namespace tavrilon::py
