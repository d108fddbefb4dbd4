// BSplineCurve3D: construction, accessors and queries.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "curves/bspline/bspline_editing.hpp"
#include "curves/bspline/bspline_fitting.hpp"
#include "py/curves/discretize_rows.hpp"
#include "py/curves/queries.hpp"
#include "py/curves/shape_rows.hpp"
#include "py/values/parametrization_option.hpp"

namespace tavrilon::py {

namespace {

// Copies a borrowed view into a vector that owns its elements, so the result does not depend on
// storage held by the curve. An empty span gives an empty vector. T is deduced from the argument,
// so an accessor passed here has to return a `std::span<const T>` itself; a vector would not
// convert during deduction.
template <class T>
std::vector<T> to_list(std::span<const T> items) {
    return std::vector<T>(items.begin(), items.end());
}

using C = BSplineCurve3D;

// The constructor and new_rational; the library checks everything, the
// binding only converts.
void add_construction(ClassBuilder<C>& b) {
    // Both rows end in an overload of `C::make`, told apart by the `weights` argument after the
    // poles. The lambdas hand back what `make` returns without looking at it. The names in each
    // signature string stand in the same order as the lambda's parameters, so a new parameter has
    // to go into both at the same place.
    b.constructor<"degree, poles, knots, multiplicities, periodic",
                  [](std::uint64_t degree, const std::vector<Point3D>& poles, const std::vector<double>& knots,
                     const std::vector<std::uint32_t>& multiplicities,
                     bool periodic) { return C::make(degree, poles, knots, multiplicities, periodic); }>()
        .static_method<"new_rational", "degree, poles, weights, knots, multiplicities, periodic",
                       [](std::uint64_t degree, const std::vector<Point3D>& poles, const std::vector<double>& weights,
                          const std::vector<double>& knots, const std::vector<std::uint32_t>& multiplicities,
                          bool periodic) { return C::make(degree, poles, weights, knots, multiplicities, periodic); }>(
            "Build a rational B-spline (NURBS) curve with a weight per pole.");
}

// What the curve was built from, its bounds and its length.
void add_accessors(ClassBuilder<C>& b) {
    // Knots, multiplicities and poles come as spans and go through `to_list`; the scalar accessors
    // are returned directly. `knots` lists distinct values, so a knot of multiplicity 3 appears
    // once there, with a 3 at the same index of `multiplicities`.
    b.method<"knots", "", [](const C& c) { return to_list(c.knots()); }>("The distinct knots.")
        .method<"multiplicities", "", [](const C& c) { return to_list(c.multiplicities()); }>(
            "The multiplicity of each knot.")
        .method<"poles", "", [](const C& c) { return to_list(c.poles()); }>("The control poles.")
        .method<"weights", "",
                [](const C& c) -> std::optional<std::vector<double>> {
                    const auto w = c.weights();
                    // The test has to come before `w` is dereferenced. An empty optional is a
                    // normal result here and becomes `None`, unlike the `nullptr` of the fitting
                    // rows, which reports a failure.
                    if (!w) return std::nullopt;
                    return std::vector<double>(w->begin(), w->end());
                }>("The per-pole weights, or `None` when the curve is not rational.")
        .method<"degree", "", [](const C& c) { return static_cast<std::uint64_t>(c.degree()); }>(
            "The polynomial degree.")
        .method<"is_periodic", "", [](const C& c) { return c.is_periodic(); }>("Whether the curve is periodic.")
        .method<"is_rational", "", [](const C& c) { return c.is_rational(); }>(
            "Whether the curve carries rational weights.")
        .method<"bounds", "", [](const C& c) { return c.bounds(); }>("The (first, last) parameter bounds.")
        .method<"length", "max_error", [](const C& c, double max_error) { return c.length(max_error); }>(
            "The arc length, integrating the speed to within `max_error`.");
}

// Evaluation, point queries, extrema, transformed, the bounding box, and
// parametrize_on, which B-splines do not offer yet.
void add_queries(ClassBuilder<C>& b) {
    // The fields are filled by position: eval_point, project_point, project_points, parameter_of.
    // The last may be null because only `add_parameter_of` reads it and this class does not call
    // that function; adding that row would need a real docstring here first.
    static constexpr QueryDocs docs{
        eval_point_at_parameter,
        "Projects `point` onto the curve, returning `(parameter, distance)`.",
        "Projects each point in `points` onto the curve, returning a\n`(parameter, distance)` tuple per point.",
        nullptr,
    };
    // The limit 2 goes to `check_curve_order` on each call. Orders 1 and 2 reach the library;
    // order 3 raises `ValueError` with "order 3 is not supported (at most 2)", and order 0 is
    // refused with a message of its own. `C` is spelled out because the limit is the second
    // template argument.
    add_evaluation<C, 2>(b, docs, "Evaluate the derivative at `u`; orders 1 and 2 are supported.");
    // The point type has to be given explicitly: it appears only inside the shared function's
    // lambdas, so it cannot be deduced from the arguments.
    add_point_queries<C, Point3D>(b, docs);
    // The docstring is specific to this class because the result differs from that of the analytic
    // curves: local minima and, on an open curve, the interval ends, where the conics report every
    // stationary point.
    add_extrema<C, Point3D>(b,
                            "The local minima of the distance from `point` to the curve (plus\n"
                            "the interval ends of an open curve), as `(parameter, distance)`\n"
                            "tuples ordered by ascending distance.");
    // Added on its own because `add_bounds_and_transformed` would also register `bounds`, which
    // `add_accessors` already does for this class.
    b.method<"transformed", "transform", [](const C& c, const Transform& t) { return c.transformed(t); }>(
        "Image of this curve under `transform` (maps every control pole).");
    add_bounding_box(b);
    add_parametrize_unavailable(b, "Not available for B-spline curves in this release; always raises `ValueError`.");
}

// Interpolation and least-squares fits through points.
void add_fitting(ClassBuilder<C>& b) {
    // The three fits share one pattern: resolve the parametrization option, stop if that fails,
    // then call the library and convert its result. They return `Converted<C>` rather than a plain
    // curve so that the lambda can report a Python error itself.
    b.static_method<"interpolate", "points, degree, parametrization=\"centripetal\"",
                    [](const std::vector<Point3D>& points, std::uint64_t degree,
                       const ParametrizationOption& parametrization) -> Converted<C> {
                        const auto mode = parametrization_of(parametrization);
                        // A null result tells Python that an exception is already set, so
                        // `parametrization_of` has to set one whenever it yields no mode. The same
                        // holds for the two fits below.
                        if (!mode) return nullptr;
                        return to_py(interpolate_curve(points, degree, *mode));
                    }>(
         "Interpolate a clamped B-spline through `points`.\n\n"
         "`parametrization` is `\"centripetal\"` (the default, tamer at sharp\n"
         "turns) or `\"chordal\"`.")
        .static_method<"approximate", "points, degree, num_poles, parametrization=\"centripetal\"",
                       [](const std::vector<Point3D>& points, std::uint64_t degree, std::uint64_t num_poles,
                          const ParametrizationOption& parametrization) -> Converted<C> {
                           // Resolved before the fit, so a refused option costs no fitting work.
                           // Here the caller fixes the number of poles and accepts whatever
                           // deviation results.
                           const auto mode = parametrization_of(parametrization);
                           if (!mode) return nullptr;
                           return to_py(approximate_curve(points, degree, num_poles, *mode));
                       }>(
            "Least-squares B-spline fit through `points` with `num_poles` poles.\n\n"
            "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`.")
        .static_method<"approximate_within", "points, degree, max_deviation, parametrization=\"centripetal\"",
                       [](const std::vector<Point3D>& points, std::uint64_t degree, double max_deviation,
                          const ParametrizationOption& parametrization) -> Converted<C> {
                           const auto mode = parametrization_of(parametrization);
                           if (!mode) return nullptr;
                           // The reverse trade of `approximate`: the caller fixes the deviation,
                           // and the number of poles follows from it.
                           return to_py(approximate_curve_within(points, degree, max_deviation, *mode));
                       }>(
            "Least-squares B-spline fit through `points` with as few poles as\n"
            "keep every point within `max_deviation` of the curve at its\n"
            "parameter.\n\n"
            "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`.");
}

// Knot insertion and removal and degree elevation, each keeping the shape.
void add_knot_editing(ClassBuilder<C>& b) {
    // The curve is taken by const reference in each of these rows, so an edit yields a new curve
    // and leaves the Python object's own value as it was. For a non-periodic curve, each inserted
    // knot adds one pole: a cubic with 5 poles has 9 knots counted with multiplicity, and
    // inserting one knot twice makes 11 knots and 7 poles.
    b.method<"insert_knot", "u, times",
             [](const C& c, double u, std::uint32_t times) { return insert_knot(c, u, times); }>(
         "The curve with the knot `u` inserted `times` times (same shape,\nmore poles).")
        .method<"refine_knots", "knots",
                [](const C& c, const std::vector<double>& knots) { return refine_knots(c, knots); }>(
            "The curve with each of `knots` inserted once (same shape, more\npoles).")
        .method<"remove_knot", "u, times, max_deviation",
                [](const C& c, double u, std::uint32_t times, double max_deviation) {
                    // `times` is an upper limit, not a promise, so the curve comes back with the
                    // number of copies actually removed. A caller has to read that number to learn
                    // whether the request was met in full.
                    return remove_knot(c, u, times, max_deviation);
                }>(
            "The curve with the knot `u` removed up to `times` times, and how\n"
            "many copies were removed: a removal is kept only while every\n"
            "point stays within `max_deviation` of this one.")
        .method<"remove_knots", "knots, max_deviation",
                [](const C& c, const std::vector<double>& knots, double max_deviation) {
                    // The count is a total over the whole list: a result of 2 for three knots
                    // shows that one removal was refused, but not which one.
                    return remove_knots(c, knots, max_deviation);
                }>(
            "The curve with each of `knots` removed once, in order, and how\n"
            "many copies were removed in all.")
        .method<"elevate_degree", "amount", [](const C& c, std::uint64_t amount) { return elevate_degree(c, amount); }>(
            "The curve of degree raised by `amount` (same shape).");
}

// Splitting, extraction, reversal and Bezier pieces.
void add_splitting(ClassBuilder<C>& b) {
    // `split_at` and `extract` give clamped, non-periodic curves even from a periodic one, while
    // `reversed` keeps periodicity. With bounds (0, 1) on a periodic curve, `extract(0.75, 1.25)`
    // crosses the seam and covers half a period. A clamped curve with distinct knots 0, 1 and 3
    // has two spans and so gives two Bézier pieces.
    b.method<"split_at", "u", [](const C& c, double u) { return split_at(c, u); }>(
         "The two halves split at `u`, each a clamped, non-periodic B-spline.")
        .method<"extract", "first, last",
                [](const C& c, double first, double last) { return extract(c, first, last); }>(
            "The piece over `[first, last]` as a clamped, non-periodic B-spline\n"
            "(the range may cross the seam of a periodic curve, up to one\n"
            "period).")
        .method<"reversed", "", [](const C& c) { return reversed(c); }>(
            "The curve with its parameter mirrored, keeping a periodic curve\nperiodic.")
        .method<"to_bezier_pieces", "", [](const C& c) { return to_bezier_pieces(c); }>(
            "The polynomial piece of each knot span as a Bézier B-spline, in\norder.");
}

}  // namespace

// Creates the Python type by passing one builder through the groups above. Each group changes `b`
// in place, so nothing has to be carried from one call to the next, but `b.build()` has to stay
// last because it produces the type from the rows gathered so far. There is no `parameter_of` row,
// which is why the docs table in `add_queries` can leave that entry null.
PyTypeObject* PyClass<BSplineCurve3D>::build() {
    ClassBuilder<C> b(curves_module, "A B-spline (optionally rational, optionally periodic) curve in 3D.");
    add_construction(b);
    add_accessors(b);
    add_queries(b);
    add_fitting(b);
    // The macro joins its argument to the surrounding text as adjacent string literals, so the
    // argument has to be a literal and not a variable.
    add_discretize(b, TAVRILON_DISCRETIZE_DOC("the curve"));
    add_knot_editing(b);
    add_splitting(b);
    return b.build();
}

}  // namespace tavrilon::py
