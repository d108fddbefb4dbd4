// Parabola3D.
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for the parabola. Like the hyperbola it is unbounded, so it gets no
// `discretize` or `to_bspline` row and no real bounding box.
PyTypeObject* PyClass<Parabola3D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_parameter,
        "Projects `point` onto the parabola, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the parabola, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter of a point lying on the parabola.",
    };
    ClassBuilder<Parabola3D> b(curves_module, "A parabola in 3D, parametrized so the apex is at parameter 0.");
    // One length, the focal distance, fixes the shape, where the ellipse and hyperbola need two
    // radii. `x_direction` is still required to orient the curve in its plane.
    b.constructor<"apex, normal, x_direction, focal", &Parabola3D::make>()
        .static_method<"from_frame", "frame, focal", &Parabola3D::from_frame>(
            "Build a parabola from a placement frame and focal distance.")
        .method<"focal", "", [](const Parabola3D& p) { return p.focal(); }>("The focal distance.");
    add_evaluation(b, docs);
    add_parameter_of<Parabola3D, Point3D>(b, docs);
    add_point_queries<Parabola3D, Point3D>(b, docs);
    // A point well inside the parabola on its axis has three stationary points: the apex and a
    // symmetric pair at equal distances, with the pair listed first because it is nearer.
    add_extrema<Parabola3D, Point3D>(b,
                                     "All stationary points of the distance from `point` to the parabola,\n"
                                     "as `(parameter, distance)` tuples ordered by ascending distance.");
    add_bounds_and_transformed(b, unbounded_doc,
                               "Image of this parabola under `transform` (raises ValueError for a\n"
                               "collapsing transform).");
    add_no_bounding_box(b);
    add_parametrize_unavailable(b, "Not available for parabolas in this release; always raises `ValueError`.");
    add_intersect_rows(b);
    return b.build();
}

}  // namespace tavrilon::py
