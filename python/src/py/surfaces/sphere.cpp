// Sphere.
#include "py/intersect/rows.hpp"
#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"

namespace tavrilon::py {

PyTypeObject* PyClass<Sphere>::build() {
    ClassBuilder<Sphere> b(surfaces_module,
                           "A sphere; u is the longitude in [0, 2*pi), v the latitude in [-pi/2, pi/2].");
    // The two measures depend on the radius alone: radius 2 gives an area of 16*pi, about 50.27,
    // and a volume of 32*pi/3, about 33.51.
    b.constructor<"center, radius", &Sphere::make>()
        .static_method<"from_frame", "frame, radius", &Sphere::from_frame>(
            "Build a sphere from a placement frame and radius.")
        .method<"center", "", [](const Sphere& s) { return s.center(); }>("The sphere center.")
        .method<"radius", "", [](const Sphere& s) { return s.radius(); }>("The sphere radius.")
        .method<"area", "", [](const Sphere& s) { return s.area(); }>("The surface area (`4*PI*radius^2`).")
        .method<"volume", "", [](const Sphere& s) { return s.volume(); }>("The enclosed volume (`4/3*PI*radius^3`).");
    // Only u makes a whole turn. The latitude v stops at the poles, so its bounds are finite and
    // its remark is just the full stop.
    add_analytic_surface_queries(b, "sphere", WHOLE_TURN, ".");
    add_surface_box(b);
    add_intersect_rows(b);
    add_to_bspline_patch(b, rational_patch_doc);
    // Possible because the sphere is finite in both directions; the cone, cylinder and plane offer
    // patches only.
    add_surface_to_bspline(b, "The whole sphere as an exact rational B-spline surface.");
    return b.build();
}

}  // namespace tavrilon::py
