#pragma once
// The query methods the surface classes share, written once: each function adds
// its rows to a class under construction. A surface type S provides
// eval_point, eval_points, eval_derivative, contains, project_point,
// project_points, u_bounds, v_bounds and transformed with the library's
// signatures; the analytic surfaces also parameters_of.

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "py/binding/define.hpp"
#include "py/surfaces/classes.hpp"
#include "py/values/classes.hpp"

namespace tavrilon::py {

// A projection leaves the module as the tuple (u, v, distance).
inline auto surface_projection_fields(const SurfaceProjection& p) { return std::tie(p.u, p.v, p.distance); }
template <>
struct ToPy<SurfaceProjection> : ToPyFields<&surface_projection_fields> {};

// Admits the orders 1 <= du + dv <= 2 (summed without wrapping); otherwise sets
// ValueError and returns false.
bool check_surface_order(std::uint32_t du, std::uint32_t dv);

inline constexpr const char* surfaces_module = "tavrilon.surfaces";

// The remarks closing the u and v bounds docstrings.
inline constexpr const char* WHOLE_TURN = " (a whole turn).";
inline constexpr const char* UNBOUNDED = " (unbounded here).";

// eval_point, eval_points and eval_derivative; derivative orders outside
// 1 <= du + dv <= 2 are refused before the library is called.
template <class S>
ClassBuilder<S>& add_surface_evaluation(ClassBuilder<S>& b) {
    return b
        .template method<"eval_point", "u, v", [](const S& s, double u, double v) { return s.eval_point(u, v); }>(
            "Evaluate the point at surface parameters (u, v).")
        .template method<"eval_points", "uvs",
                         [](const S& s, const std::vector<SurfaceParameters>& uvs) { return s.eval_points(uvs); }>(
            "Evaluate many (u, v) pairs at once.")
        .template method<"eval_derivative", "u, v, du, dv",
                         [](const S& s, double u, double v, std::uint32_t du,
                            std::uint32_t dv) -> Converted<decltype(s.eval_derivative(u, v, du, dv))> {
                             if (!check_surface_order(du, dv)) return nullptr;
                             return to_py(s.eval_derivative(u, v, du, dv));
                         }>("Evaluate the partial derivative of order (du, dv), with 1 <= du+dv <= 2.");
}

// contains, project_point and project_points.
template <class S>
ClassBuilder<S>& add_surface_point_queries(ClassBuilder<S>& b) {
    return b
        .template method<"contains", "point, tol=None",
                         [](const S& s, const Point3D& p, const Tol& tol) { return s.contains(p, tol.value); }>(
            "Returns whether `point` lies on the surface within `tol`\n(`Tolerance.default()` when omitted).")
        .template method<"project_point", "point, tol=None",
                         [](const S& s, const Point3D& p, const Tol& tol) { return s.project_point(p, tol.value); }>(
            "Projects `point` onto the surface, returning `(u, v, distance)`.")
        .template method<"project_points", "points, tol=None",
                         [](const S& s, const std::vector<Point3D>& points, const Tol& tol) {
                             return s.project_points(points, tol.value);
                         }>(
            "Projects each point in `points` onto the surface, returning a\n`(u, v, distance)` tuple per point.");
}

// parameters_of, its docstring naming the kind of surface.
template <class S>
ClassBuilder<S>& add_parameters_of(ClassBuilder<S>& b, std::string_view noun) {
    const std::string doc = "Recover the (u, v) parameters of a point lying on the " + std::string(noun) + ".";
    return b.template method<"parameters_of", "point", [](const S& s, const Point3D& p) { return s.parameters_of(p); }>(
        doc.c_str());
}

// u_bounds and v_bounds, read from the instance; each docstring closes with
// its remark.
template <class S>
ClassBuilder<S>& add_surface_bounds(ClassBuilder<S>& b, std::string_view u_remark, std::string_view v_remark) {
    const std::string u_doc = "The (first, last) `u` parameter bounds" + std::string(u_remark);
    const std::string v_doc = "The (first, last) `v` parameter bounds" + std::string(v_remark);
    return b.template method<"u_bounds", "", [](const S& s) { return s.u_bounds(); }>(u_doc.c_str())
        .template method<"v_bounds", "", [](const S& s) { return s.v_bounds(); }>(v_doc.c_str());
}

// transformed, its docstring naming the kind of surface.
template <class S>
ClassBuilder<S>& add_surface_transformed(ClassBuilder<S>& b, std::string_view noun) {
    const std::string doc = "Image of this " + std::string(noun) +
                            " under `transform` (raises ValueError for a\ncollapsing transform).";
    return b
        .template method<"transformed", "transform", [](const S& s, const Transform& t) { return s.transformed(t); }>(
            doc.c_str());
}

// The queries of an analytic surface, in their order: evaluation, point
// queries, parameters_of, the bounds and transformed.
template <class S>
ClassBuilder<S>& add_analytic_surface_queries(ClassBuilder<S>& b, std::string_view noun, std::string_view u_remark,
                                              std::string_view v_remark) {
    add_surface_evaluation(b);
    add_surface_point_queries(b);
    add_parameters_of(b, noun);
    add_surface_bounds(b, u_remark, v_remark);
    return add_surface_transformed(b, noun);
}

}  // namespace tavrilon::py
