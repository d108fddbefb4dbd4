// Cone.
#include "py/intersect/rows.hpp"
#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"

namespace tavrilon::py {

PyTypeObject* PyClass<Cone>::build() {
    ClassBuilder<Cone> b(surfaces_module,
                         "An infinite cone; u is the angle around the axis, v the distance along a\n"
                         "generator from the reference circle.");
    // `from_two_points_and_radii` needs no half-angle, since the sections determine it: axis
    // points 2 apart with radii 1 and 3 give atan((3 - 1) / 2), which is 45 degrees.
    b.constructor<"center, axis_direction, semi_angle, ref_radius", &Cone::make>()
        .static_method<"from_frame", "frame, semi_angle, ref_radius", &Cone::from_frame>(
            "Build a cone from a placement frame, half-angle and reference radius.")
        .static_method<"from_two_points_and_radii", "p1, p2, r1, r2", &Cone::from_two_points_and_radii>(
            "Build a cone through two circular sections given by axis points and radii.")
        .method<"apex", "", [](const Cone& c) { return c.apex(); }>("The cone apex.")
        .method<"semi_angle", "", [](const Cone& c) { return c.semi_angle(); }>("The half-angle in radians.")
        .method<"ref_radius", "", [](const Cone& c) { return c.ref_radius(); }>(
            "The radius of the reference section at v = 0.");
    // The remarks go in the order u, v: u is an angle and closes after a turn, v runs along a
    // generator without end.
    add_analytic_surface_queries(b, "cone", WHOLE_TURN, UNBOUNDED);
    // With v unbounded there is no finite box to compute.
    add_no_surface_box(b);
    add_intersect_rows(b);
    // Only a patch can be converted, as a B-spline cannot cover an infinite cone. The circular
    // sections need weights, hence the rational docstring.
    add_to_bspline_patch(b, rational_patch_doc);
    return b.build();
}

}  // namespace tavrilon::py
