#pragma once
// The query methods the curve classes share, written once: each function adds
// its rows to a class under construction. A curve type C provides eval_point,
// eval_points, eval_derivative, parameter_of, project_point, project_points,
// contains and extrema with the library's signatures; P is its point type.

#include <cstdint>
#include <utility>
#include <vector>

#include "py/binding/define.hpp"
#include "py/curves/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

inline constexpr const char* curves_module = "tavrilon.curves";

// Highest derivative order of the analytic curves: every order is served.
inline constexpr std::uint32_t any_order = 4294967295u;

// Raises ValueError unless 1 <= order <= max_order; false then.
bool check_curve_order(std::uint32_t order, std::uint32_t max_order);

// Per-class docstring bodies of the shared rows.
struct QueryDocs {
    const char* eval_point;
    const char* project_point;
    const char* project_points;
    const char* parameter_of;
};

inline constexpr const char* eval_point_at_parameter = "Evaluate the point at parameter `u`.";
inline constexpr const char* eval_point_at_angle = "Evaluate the point at angle `u` (radians).";

// The derivative vector type of curve type C.
template <class C>
using DerivativeOf = decltype(std::declval<const C&>().eval_derivative(0.0, std::uint32_t{1}));

inline constexpr const char* eval_derivative_any_order = "Evaluate the derivative of the given order (>= 1) at `u`.";

// eval_point, eval_points and eval_derivative; derivative orders above
// MaxOrder are refused before the library is called.
template <class C, std::uint32_t MaxOrder = any_order>
ClassBuilder<C>& add_evaluation(ClassBuilder<C>& b, const QueryDocs& docs,
                                const char* derivative_doc = eval_derivative_any_order) {
    return b.template method<"eval_point", "u", [](const C& c, double u) { return c.eval_point(u); }>(docs.eval_point)
        .template method<"eval_points", "us",
                         [](const C& c, const std::vector<double>& us) { return c.eval_points(us); }>(
            "Evaluate many parameters at once.")
        .template method<"eval_derivative", "u, order",
                         [](const C& c, double u, std::uint32_t order) -> Converted<DerivativeOf<C>> {
                             if (!check_curve_order(order, MaxOrder)) return nullptr;
                             return to_py(c.eval_derivative(u, order));
                         }>(derivative_doc);
}

// parameter_of.
template <class C, class P>
ClassBuilder<C>& add_parameter_of(ClassBuilder<C>& b, const QueryDocs& docs) {
    return b.template method<"parameter_of", "point", [](const C& c, const P& p) { return c.parameter_of(p); }>(
        docs.parameter_of);
}

// contains, project_point and project_points.
template <class C, class P>
ClassBuilder<C>& add_point_queries(ClassBuilder<C>& b, const QueryDocs& docs) {
    return b
        .template method<"contains", "point, tol=None",
                         [](const C& c, const P& p, const Tol& tol) { return c.contains(p, tol); }>(
            "Returns whether `point` lies on the curve within `tol`\n"
            "(`Tolerance.default()` when omitted).")
        .template method<"project_point", "point, tol=None",
                         [](const C& c, const P& p, const Tol& tol) { return c.project_point(p, tol); }>(
            docs.project_point)
        .template method<"project_points", "points, tol=None",
                         [](const C& c, const std::vector<P>& points, const Tol& tol) {
                             return c.project_points(points, tol);
                         }>(docs.project_points);
}

// extrema, with its docstring naming the kind of curve.
template <class C, class P>
ClassBuilder<C>& add_extrema(ClassBuilder<C>& b, const char* doc) {
    return b.template method<"extrema", "point, tol=None",
                             [](const C& c, const P& p, const Tol& tol) { return c.extrema(p, tol); }>(doc);
}

// bounds and transformed of the 3D analytic curves.
template <class C>
ClassBuilder<C>& add_bounds_and_transformed(ClassBuilder<C>& b, const char* bounds_doc, const char* transformed_doc) {
    return b.template method<"bounds", "", [](const C& c) { return c.bounds(); }>(bounds_doc)
        .template method<"transformed", "transform", [](const C& c, const Transform& t) { return c.transformed(t); }>(
            transformed_doc);
}

inline constexpr const char* unbounded_doc = "The (first, last) parameter bounds (unbounded here).";
inline constexpr const char* one_turn_doc = "The (first, last) parameter bounds (`[0, 2π)`).";

}  // namespace tavrilon::py
