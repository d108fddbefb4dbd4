// Hyperbola3D.
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for one hyperbola branch. The branch runs to infinity, so the class
// reports unbounded parameters, takes the row for curves without a bounding box, and has neither a
// `discretize` nor a `to_bspline` row.
PyTypeObject* PyClass<Hyperbola3D>::build() {
    // The evaluation text speaks of a parameter, not an angle as for the circle and ellipse, since
    // `u` does not wrap around after a full turn here.
    static constexpr QueryDocs docs{
        eval_point_at_parameter,
        "Projects `point` onto the hyperbola, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the hyperbola, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter of a point lying on the hyperbola.",
    };
    ClassBuilder<Hyperbola3D> b(curves_module, "One branch of a hyperbola in 3D.");
    // As with the ellipse, `x_direction` fixes how the curve is turned within its plane. The two
    // points of `from_center_and_points` are not interchangeable: the first has to be the vertex,
    // the second another point of the curve.
    b.constructor<"center, normal, x_direction, major_radius, minor_radius", &Hyperbola3D::make>()
        .static_method<"from_frame", "frame, major_radius, minor_radius", &Hyperbola3D::from_frame>(
            "Build a hyperbola from a placement frame and the two radii.")
        .static_method<"from_center_and_points", "center, s1, s2", &Hyperbola3D::from_center_and_points>(
            "Build a hyperbola from its center, the vertex point and a second\n"
            "point on the curve.")
        .method<"center", "", [](const Hyperbola3D& h) { return h.center(); }>("The hyperbola center.")
        .method<"major_radius", "", [](const Hyperbola3D& h) { return h.major_radius(); }>(
            "The semi-major (transverse) radius.")
        .method<"minor_radius", "", [](const Hyperbola3D& h) { return h.minor_radius(); }>(
            "The semi-minor (conjugate) radius.");
    add_evaluation(b, docs);
    add_parameter_of<Hyperbola3D, Point3D>(b, docs);
    add_point_queries<Hyperbola3D, Point3D>(b, docs);
    // Covers every stationary point, not just the nearest; the ascending order puts the closest of
    // them first.
    add_extrema<Hyperbola3D, Point3D>(b,
                                      "All stationary points of the distance from `point` to the hyperbola,\n"
                                      "as `(parameter, distance)` tuples ordered by ascending distance.");
    add_bounds_and_transformed(b, unbounded_doc,
                               "Image of this hyperbola under `transform` (raises ValueError for a\n"
                               "collapsing transform).");
    add_no_bounding_box(b);
    add_parametrize_unavailable(b, "Not available for hyperbolas in this release; always raises `ValueError`.");
    add_intersect_rows(b);
    return b.build();
}

}  // namespace tavrilon::py
