// Circle2D.
#include "py/binding/float_format.hpp"
#include "py/curves/discretize_rows.hpp"
#include "py/curves/queries.hpp"
#include "py/intersect/rows.hpp"

namespace tavrilon::py {

// Builds the Python type from the circle's own rows followed by the shared query, intersection and
// discretize rows. It adds no `bounds`, `transformed` or `parametrize_on`, unlike the 3D circle.
PyTypeObject* PyClass<Circle2D>::build() {
    static constexpr QueryDocs docs{
        eval_point_at_angle,
        "Projects `point` onto the curve, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the curve, returning a\n`(parameter, distance)` tuple per point.",
        "Recover the parameter in [0, 2*pi) of a point lying on the circle.",
    };
    ClassBuilder<Circle2D> b(curves_module, "A circle in a surface's 2D (u, v) parameter space.");
    // Python passes one center point, while `Circle2D::make` takes the coordinates separately, so
    // the lambda unpacks it.
    b.constructor<"center, radius", [](const Point2D& c, double r) { return Circle2D::make(c.x, c.y, r); }>()
        .method<"center", "", [](const Circle2D& c) { return c.center(); }>("The circle center.")
        .method<"radius", "", [](const Circle2D& c) { return c.radius(); }>("The circle radius.")
        .repr<[](const Circle2D& c) {
            // The text is the class name followed by `(center=(x, y), radius=r)`, with each number
            // written by `append_float`.
            std::string s(PyClass<Circle2D>::name);
            s += "(center=(";
            append_float(s, c.center().x);
            s += ", ";
            append_float(s, c.center().y);
            s += "), radius=";
            append_float(s, c.radius());
            s += ')';
            return s;
        }>();
    // Without an explicit limit the maximum is 4294967295, the largest 32-bit value, so order 0 is
    // the only one refused.
    add_evaluation(b, docs);
    add_point_queries<Circle2D, Point2D>(b, docs);
    add_parameter_of<Circle2D, Point2D>(b, docs);
    add_intersect_rows(b);
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the circle"));
    return b.build();
}

}  // namespace tavrilon::py
