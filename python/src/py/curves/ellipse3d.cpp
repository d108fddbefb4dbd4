// Ellipse3D.
#include "py/curves/discretize_rows.hpp"
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for the ellipse. It carries the same shared rows as the 3D circle plus
// `extrema`, and its `parametrize_on` is the variant that always raises.
PyTypeObject* PyClass<Ellipse3D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_angle,
        "Projects `point` onto the ellipse, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the ellipse, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter in [0, 2*pi) of a point lying on the ellipse.",
    };
    ClassBuilder<Ellipse3D> b(curves_module, "An ellipse in 3D.");
    // The constructor needs an `x_direction` because an ellipse, unlike a circle, changes when it
    // is turned about its normal. In `from_center_and_points` the order of the points matters:
    // with the center at the origin, `s1` at (5, 0, 0) and `s2` at (0, 3, 0), the major radius is
    // 5 and the minor radius 3.
    b.constructor<"center, normal, x_direction, major_radius, minor_radius", &Ellipse3D::make>()
        .static_method<"from_frame", "frame, major_radius, minor_radius", &Ellipse3D::from_frame>(
            "Build an ellipse from a placement frame and the two radii.")
        .static_method<"from_center_and_points", "center, s1, s2", &Ellipse3D::from_center_and_points>(
            "Build an ellipse from its center, the major-axis end point and a\n"
            "second point on the curve.")
        .method<"center", "", [](const Ellipse3D& e) { return e.center(); }>("The ellipse center.")
        .method<"major_radius", "", [](const Ellipse3D& e) { return e.major_radius(); }>("The semi-major radius.")
        .method<"minor_radius", "", [](const Ellipse3D& e) { return e.minor_radius(); }>("The semi-minor radius.")
        .method<"area", "", [](const Ellipse3D& e) { return e.area(); }>("The enclosed area (`PI*major*minor`).");
    add_evaluation(b, docs);
    add_parameter_of<Ellipse3D, Point3D>(b, docs);
    add_point_queries<Ellipse3D, Point3D>(b, docs);
    // Stationary points include the farthest ones, so only the first entry is sure to be the
    // nearest. From the center of an ellipse with radii 5 and 3, the four axis ends are
    // stationary, at distances 3, 3, 5 and 5.
    add_extrema<Ellipse3D, Point3D>(b,
                                    "All stationary points of the distance from `point` to the ellipse,\n"
                                    "as `(parameter, distance)` tuples ordered by ascending distance.");
    add_bounds_and_transformed(b, one_turn_doc,
                               "Image of this ellipse under `transform` (raises ValueError for a\n"
                               "collapsing transform).");
    add_bounding_box(b);
    // Rational for the same reason as the circle: a polynomial spline cannot follow an ellipse
    // exactly.
    add_to_bspline(b, "The ellipse as an exact periodic rational quadratic B-spline over\n`[0, 2π]`.");
    add_parametrize_unavailable(b, "Not available for ellipses in this release; always raises `ValueError`.");
    add_intersect_rows(b);
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the ellipse"));
    return b.build();
}

}  // namespace tavrilon::py
