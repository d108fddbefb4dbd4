// Plane.
#include "py/intersect/rows.hpp"
#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"

namespace tavrilon::py {

PyTypeObject* PyClass<Plane>::build() {
    ClassBuilder<Plane> b(surfaces_module, "An infinite plane, parametrized by in-plane coordinates (u, v).");
    // `from_coefficients` takes the equation as it stands, so `d` is an offset along the normal
    // only up to the length of (a, b, c): the coefficients 0, 0, 2, -6 mean 2z - 6 = 0, the plane
    // z = 3.
    b.constructor<"point, normal", &Plane::make>()
        .static_method<"from_frame", "frame", &Plane::from_frame>(
            "Build a plane from a placement frame (normal = frame z direction).")
        .static_method<"from_coefficients", "a, b, c, d", &Plane::from_coefficients>(
            "Build a plane from the equation `a*x + b*y + c*z + d = 0`.")
        .static_method<"from_three_points", "p1, p2, p3", &Plane::from_three_points>(
            "Build a plane through three non-collinear points.")
        .method<"normal", "", [](const Plane& p) { return p.normal(); }>("The unit normal of the plane.");
    add_analytic_surface_queries(b, "plane", UNBOUNDED, UNBOUNDED);
    add_no_surface_box(b);
    add_intersect_rows(b);
    // A rectangle of a plane is exact at degree 1 in both directions with its four corners as
    // poles, so this docstring says bilinear where the curved surfaces say rational.
    add_to_bspline_patch(b, bilinear_patch_doc);
    return b.build();
}

}  // namespace tavrilon::py
