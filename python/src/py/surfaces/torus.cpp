// Torus.
#include "py/intersect/rows.hpp"
#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"

namespace tavrilon::py {

PyTypeObject* PyClass<Torus>::build() {
    ClassBuilder<Torus> b(surfaces_module,
                          "A torus; u is the angle around the main axis, v the angle around the tube.");
    // The major radius comes before the minor one, and both are plain lengths, so a swap is easy
    // to miss. With 3 and 1, the tube reaches from 2 to 4 away from the main axis.
    b.constructor<"center, normal, major_radius, minor_radius", &Torus::make>()
        .static_method<"from_frame", "frame, major_radius, minor_radius", &Torus::from_frame>(
            "Build a torus from a placement frame and the two radii.")
        .method<"major_radius", "", [](const Torus& t) { return t.major_radius(); }>(
            "The distance from the center to the tube center line.")
        .method<"minor_radius", "", [](const Torus& t) { return t.minor_radius(); }>("The tube radius.");
    // Both parameters are angles, so u and v carry the same remark.
    add_analytic_surface_queries(b, "torus", WHOLE_TURN, WHOLE_TURN);
    add_surface_box(b);
    add_intersect_rows(b);
    add_to_bspline_patch(b, rational_patch_doc);
    // Takes no ranges, unlike the patch above, since both turns are covered in full.
    add_surface_to_bspline(b, "The whole torus as an exact rational B-spline surface.");
    return b.build();
}

}  // namespace tavrilon::py
