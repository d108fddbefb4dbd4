// Line2D.
#include "py/binding/float_format.hpp"
#include "py/curves/queries.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type for the line in parameter space. It has no `bounds` row and no
// `discretize` row, the latter being present on the 2D circle.
PyTypeObject* PyClass<Line2D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_parameter,
        "Projects `point` onto the curve, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the curve, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter of a point lying on the line.",
    };
    ClassBuilder<Line2D> b(curves_module, "A straight line in a surface's 2D (u, v) parameter space.");
    // The lambda splits the origin and the direction into the four numbers `Line2D::make` takes.
    // The stored direction is a unit vector, so (3, 4) reads back as (0.6, 0.8), not as passed.
    b.constructor<"origin, direction",
                  [](const Point2D& o, const Vector2D& d) { return Line2D::make(o.x, o.y, d.x, d.y); }>()
        .method<"origin", "", [](const Line2D& l) { return l.origin(); }>("The line origin (point at parameter 0).")
        .method<"direction", "", [](const Line2D& l) { return l.direction(); }>("The unit direction of the line.")
        .repr<[](const Line2D& l) {
            // Written as the class name and `(origin=(x, y), direction=(x, y))`; the direction
            // shown is the normalized one, since it is read from the line.
            std::string s(PyClass<Line2D>::name);
            s += "(origin=(";
            append_float(s, l.origin().x);
            s += ", ";
            append_float(s, l.origin().y);
            s += "), direction=(";
            append_float(s, l.direction().x);
            s += ", ";
            append_float(s, l.direction().y);
            s += "))";
            return s;
        }>();
    add_evaluation(b, docs);
    add_point_queries<Line2D, Point2D>(b, docs);
    add_parameter_of<Line2D, Point2D>(b, docs);
    add_intersect_rows(b);
    return b.build();
}

}  // namespace tavrilon::py
