// Line3D.
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for the infinite 3D line. Having no ends, it takes the unbounded
// docstring and the row for curves without a bounding box, and no `discretize` row is added.
PyTypeObject* PyClass<Line3D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_parameter,
        "Projects `point` onto the curve, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the curve, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter of a point lying on the line.",
    };
    ClassBuilder<Line3D> b(curves_module,
                           "An infinite straight line in 3D, parametrized by arc length from its origin.");
    // The direction is a unit vector, so the parameter measures distance: the point at `u` = 3
    // lies 3 units from the origin. `from_two_points` needs distinct points because coincident
    // ones define no direction.
    b.constructor<"origin, direction", &Line3D::make>()
        .static_method<"from_axis", "axis", &Line3D::from_axis>("Build a line from an axis.")
        .static_method<"from_two_points", "p1, p2", &Line3D::from_two_points>(
            "Build a line through two distinct points.")
        .method<"origin", "", [](const Line3D& l) { return l.origin(); }>("The line origin (point at parameter 0).")
        .method<"direction", "", [](const Line3D& l) { return l.direction(); }>("The unit direction of the line.");
    add_evaluation(b, docs);
    add_point_queries<Line3D, Point3D>(b, docs);
    add_parameter_of<Line3D, Point3D>(b, docs);
    add_bounds_and_transformed(b, unbounded_doc,
                               "Image of this line under `transform` (raises ValueError for a\n"
                               "collapsing transform).");
    add_no_bounding_box(b);
    // Passes the line, surface and tolerance to the free function `line_on_surface`. The line and
    // the circle are the 3D curves here with a working conversion; the other classes register a
    // row that always raises.
    b.method<"parametrize_on", "surface, tol=None",
             [](const Line3D& l, const Surface& s, const Tol& tol) { return line_on_surface(l, s, tol); }>(
        "Compute this line's 2D representation in a surface's (u, v) space.\n"
        "\n"
        "Raises `ValueError` if no closed-form representation exists for the\n"
        "pair, or if the line does not lie on the surface within `tol`\n"
        "(`Tolerance.default()` when omitted).");
    add_intersect_rows(b);
    return b.build();
}

}  // namespace tavrilon::py
