/*
 * Registers the Python methods common to both trimmed curve classes, so that the 2D and 3D forms
 * offer the same names and texts. A class's build() calls add_trimmed_rows once with its builder
 * and a function giving the derivative limit. Most rows forward straight to the C++ curve; the
 * segment constructor, the derivative and the repr go through small adapters, because they must
 * convert a type, check an order or build text. The extrema are added last by a helper shared
 * through the queries header, and the builder is returned for further chaining.
 */
#pragma once
// The members TrimmedCurve3D and TrimmedCurve2D share, written once over the
// trimmed curve type T. MaxOrder(curve) is the highest derivative order the
// curve's basis serves.

#include <cstdint>
#include <expected>
#include <string>
#include <type_traits>
#include <vector>

#include "py/binding/float_format.hpp"
#include "py/curves/queries.hpp"

namespace tavrilon::py {

// A trimmed line in the general form of T.
template <class T>
std::expected<T, LineConstructionError> segment_of(const typename T::Point& start, const typename T::Point& end) {
    // T::segment yields a type of its own or a construction error. The error is passed on
    // unchanged, so nothing is dereferenced unless the segment exists.
    auto piece = T::segment(start, end);
    if (!piece) return std::unexpected(piece.error());
    // The explicit conversion gives Python an object of the same class as the constructor makes,
    // whatever type T::segment produced.
    return T(*piece);
}

// Builds the repr from the range and the evaluated end points; the basis itself is not printed.
// The class name comes from PyClass<T>, so one body serves both classes.
template <class T>
std::string trimmed_repr(const T& c) {
    using P = typename T::Point;
    const P s = c.start_point();
    const P e = c.end_point();
    ReprBuilder r(PyClass<T>::name);
    r.named("first", c.first()).named("last", c.last());
    // The choice must be made at compile time: a plain if would also have to compile the z
    // accesses for the 2D point.
    if constexpr (std::is_same_v<P, Point3D>) {
        r.named_tuple("start", {s.x, s.y, s.z}).named_tuple("end", {e.x, e.y, e.z});
    } else {
        r.named_tuple("start", {s.x, s.y}).named_tuple("end", {e.x, e.y});
    }
    return r.done();
}

template <class T, auto MaxOrder>
ClassBuilder<T>& add_trimmed_rows(ClassBuilder<T>& b, const char* eval_derivative_doc) {
    using P = typename T::Point;
    b.template static_method<"segment", "start, end", &segment_of<T>>(
         "The segment from `start` to `end`, parametrised by arc length from\n"
         "`start` over `[0, |end - start|]`.")
        .template method<"basis", "", [](const T& c) { return c.basis(); }>("The basis curve.")
        .template method<"first", "", [](const T& c) { return c.first(); }>("The start of the parameter range.")
        .template method<"last", "", [](const T& c) { return c.last(); }>("The end of the parameter range.")
        .template method<"bounds", "", [](const T& c) { return c.bounds(); }>("The (first, last) parameter bounds.")
        .template method<"start_point", "", [](const T& c) { return c.start_point(); }>(
            "The point at the start of the range.")
        .template method<"end_point", "", [](const T& c) { return c.end_point(); }>(
            "The point at the end of the range.")
        .template method<"eval_point", "u", [](const T& c, double u) { return c.eval_point(u); }>(
            "Evaluate the basis point at parameter `u` (not checked against the\nrange).")
        .template method<"eval_points", "us",
                         [](const T& c, const std::vector<double>& us) { return c.eval_points(us); }>(
            "Evaluate many parameters at once.")
        .template method<"eval_derivative", "u, order",
                         [](const T& c, double u, std::uint32_t order) -> Converted<DerivativeOf<T>> {
                             // The order is checked before any evaluation, against the limit of
                             // this curve's own basis. Returning nullptr tells Python that an
                             // exception is pending, so check_curve_order must have set one
                             // whenever it returns false. For a limit of 2, orders 1 and 2 go on
                             // to the evaluation and order 3 stops here.
                             if (!check_curve_order(order, MaxOrder(c))) return nullptr;
                             return to_py(c.eval_derivative(u, order));
                         }>(eval_derivative_doc)
        .template method<"contains", "point, tol=None",
                         [](const T& c, const P& p, const Tol& tol) { return c.contains(p, tol); }>(
            "Returns whether `point` lies on the trimmed curve within `tol`\n"
            "(`Tolerance.default()` when omitted).")
        .template method<"project_point", "point, tol=None",
                         [](const T& c, const P& p, const Tol& tol) { return c.project_point(p, tol); }>(
            "Projects `point` onto the trimmed curve, returning\n"
            "`(parameter, distance)`: the closest basis extremum inside the\n"
            "range, or the nearer end.")
        .template method<"project_points", "points, tol=None",
                         [](const T& c, const std::vector<P>& points, const Tol& tol) {
                             return c.project_points(points, tol);
                         }>(
            "Projects each point in `points` onto the trimmed curve, returning a\n"
            "`(parameter, distance)` tuple per point.")
        .template repr<&trimmed_repr<T>>();
    // P is named explicitly because the builder's type mentions only T, and the query point must
    // match the curve's dimension.
    return add_extrema<T, P>(b,
                             "The basis's distance extrema from `point` inside the range, plus\n"
                             "the two ends, as `(parameter, distance)` tuples ordered by\n"
                             "ascending distance.");
}

}  // namespace tavrilon::py
