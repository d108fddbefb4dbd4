/*
 * Registers one common set of methods on the builder of a surface class T, from evaluation and
 * projection to bounds and transformation. The lambdas receive arguments already converted to C++,
 * call the matching member of T and leave the result to the binding to convert. Derivative orders
 * are checked before the surface is asked. SurfaceWords changes only the docstrings, not the
 * behaviour.
 */
#pragma once
// The query methods every analytic surface class shares, written once: a
// template adds their rows to a class's builder.

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binding/define.hpp"
#include "surfaces/classes.hpp"
#include "values/classes.hpp"

namespace tavrilon::py {

// A projection leaves the module as the tuple (u, v, distance).
template <>
struct ToPy<SurfaceProjection> {
    // Python callers unpack this tuple by position, so the order of the fields is part of the
    // interface.
    static PyObject* convert(const SurfaceProjection& p) { return to_py(std::tuple{p.u, p.v, p.distance}); }
};

// Admits the orders 1 <= du + dv <= 2 (summed without wrapping); otherwise sets
// ValueError and returns false.
bool check_surface_order(std::uint32_t du, std::uint32_t dv);

// What the docstrings of one class say: the surface's noun and the remarks
// closing the u and v bounds docstrings.
struct SurfaceWords {
    // Goes in without article or full stop: "cone" gives "lying on the cone.".
    const char* noun;
    // Appended directly after the word "bounds", so it brings its own leading space and closing
    // full stop; UNBOUNDED gives "parameter bounds (unbounded here).".
    const char* u_bounds_remark;
    const char* v_bounds_remark;
};

inline constexpr const char* WHOLE_TURN = " (a whole turn).";
inline constexpr const char* UNBOUNDED = " (unbounded here).";

// T must offer u_bounds and v_bounds as static functions, since they are called on the type and
// not on the instance. The same builder is returned, so a class can chain its own rows after
// these.
template <class T>
ClassBuilder<T>& add_surface_queries(ClassBuilder<T>& b, const SurfaceWords& words) {
    const std::string noun(words.noun);
    // The docstrings put together below are temporaries that die at the end of this statement, so
    // their pointers must not be used later.
    return b
        .template method<"eval_point", "u, v", [](const T& s, double u, double v) { return s.eval_point(u, v); }>(
            "Evaluate the point at surface parameters (u, v).")
        .template method<"eval_points", "uvs",
                         [](const T& s, const std::vector<SurfaceParameters>& uvs) { return s.eval_points(uvs); }>(
            "Evaluate many (u, v) pairs at once.")
        .template method<"eval_derivative", "u, v, du, dv",
                         [](const T& s, double u, double v, std::uint32_t du, std::uint32_t dv) -> PyObject* {
                             // Orders (0, 0) and (2, 1) sum to 0 and 3 and are refused; (1, 1)
                             // passes. The null result reports the ValueError that the check has
                             // set.
                             if (!check_surface_order(du, dv)) return nullptr;
                             // The conversion is explicit because the lambda returns a raw object
                             // to make room for the error case above.
                             return to_py(s.eval_derivative(u, v, du, dv));
                         }>("Evaluate the partial derivative of order (du, dv), with 1 <= du+dv <= 2.")
        .template method<"contains", "point, tol=None",
                         [](const T& s, const Point3D& p, const Tol& tol) { return s.contains(p, tol.value); }>(
            "Returns whether `point` lies on the surface within `tol`\n(`Tolerance.default()` when omitted).")
        .template method<"project_point", "point, tol=None",
                         [](const T& s, const Point3D& p, const Tol& tol) { return s.project_point(p, tol.value); }>(
            "Projects `point` onto the surface, returning `(u, v, distance)`.")
        .template method<"project_points", "points, tol=None",
                         [](const T& s, const std::vector<Point3D>& points, const Tol& tol) {
                             return s.project_points(points, tol.value);
                         }>(
            "Projects each point in `points` onto the surface, returning a\n`(u, v, distance)` tuple per point.")
        .template method<"parameters_of", "point", [](const T& s, const Point3D& p) { return s.parameters_of(p); }>(
            ("Recover the (u, v) parameters of a point lying on the " + noun + ".").c_str())
        .template method<"u_bounds", "", [](const T&) { return T::u_bounds(); }>(
            (std::string("The (first, last) `u` parameter bounds") + words.u_bounds_remark).c_str())
        .template method<"v_bounds", "", [](const T&) { return T::v_bounds(); }>(
            (std::string("The (first, last) `v` parameter bounds") + words.v_bounds_remark).c_str())
        .template method<"transformed", "transform",
                         [](const T& s, const Transform& t) { return s.transformed(t); }>(
            ("Image of this " + noun + " under `transform` (raises ValueError for a\ncollapsing transform).").c_str());
}

}  // namespace tavrilon::py
