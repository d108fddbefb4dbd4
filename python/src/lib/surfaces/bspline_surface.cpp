// BSplineSurface: construction, accessors and queries.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "surfaces/queries.hpp"
#include "surfaces/shape_rows.hpp"

namespace tavrilon::py {

namespace {

using S = BSplineSurface;

// Copies the viewed items into a vector that owns them, so the result no longer depends on the
// surface's storage.
template <class T>
std::vector<T> to_list(std::span<const T> items) {
    return std::vector<T>(items.begin(), items.end());
}

// A row-major grid cut into rows of `columns` items.
template <class T>
std::vector<std::vector<T>> to_rows(std::span<const T> items, std::size_t columns) {
    std::vector<std::vector<T>> rows;
    // Zero columns must leave early: the division below would divide by zero, and the loop would
    // never advance.
    if (columns == 0) return rows;
    rows.reserve(items.size() / columns);
    // With 6 items and 3 columns, rows start at 0 and 3, and the loop stops at 6. Testing the end
    // of the row keeps reads inside the span: with 7 items, 6 + 3 exceeds 7, so the seventh item
    // is left out rather than read as a short row.
    for (std::size_t at = 0; at + columns <= items.size(); at += columns) {
        // Iterator offsets are signed, hence the casts from the unsigned index.
        rows.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(at),
                          items.begin() + static_cast<std::ptrdiff_t>(at + columns));
    }
    return rows;
}

}  // namespace

// Describes the class row by row on one builder, then builds the type object. A row ties a
// parameter string to a lambda, and the names in the string follow the order of the lambda's
// parameters, after the surface itself in the case of methods. Adding, removing or swapping a
// parameter means changing both together.
PyTypeObject* PyClass<BSplineSurface>::build() {
    ClassBuilder<S> b(surfaces_module, "A tensor-product B-spline (optionally rational, optionally periodic) surface.");
    // The library checks everything; the binding only converts.
    b.constructor<"u_degree, v_degree, poles, u_knots, u_multiplicities, v_knots, v_multiplicities, u_periodic, "
                  "v_periodic",
                  [](std::uint64_t u_degree, std::uint64_t v_degree, const std::vector<std::vector<Point3D>>& poles,
                     const std::vector<double>& u_knots, const std::vector<std::uint32_t>& u_multiplicities,
                     const std::vector<double>& v_knots, const std::vector<std::uint32_t>& v_multiplicities,
                     bool u_periodic, bool v_periodic) {
                      // The nested vectors accept pole rows of unequal length, since each row
                      // converts on its own, so the shape of the grid reaches make as the caller
                      // gave it. Knots and multiplicities alternate, u before v; the two knot
                      // vectors share a type, so a swap would still compile.
                      return S::make(u_degree, v_degree, poles, u_knots, u_multiplicities, v_knots, v_multiplicities,
                                     u_periodic, v_periodic);
                  }>()
        .static_method<"new_rational",
                       "u_degree, v_degree, poles, weights, u_knots, u_multiplicities, v_knots, v_multiplicities, "
                       "u_periodic, v_periodic",
                       [](std::uint64_t u_degree, std::uint64_t v_degree,
                          const std::vector<std::vector<Point3D>>& poles,
                          const std::vector<std::vector<double>>& weights, const std::vector<double>& u_knots,
                          const std::vector<std::uint32_t>& u_multiplicities, const std::vector<double>& v_knots,
                          const std::vector<std::uint32_t>& v_multiplicities, bool u_periodic, bool v_periodic) {
                           // Weights arrive as a grid of their own, converted independently of the
                           // poles. Nothing here compares the two shapes before the call.
                           return S::make_rational(u_degree, v_degree, poles, weights, u_knots, u_multiplicities,
                                                   v_knots, v_multiplicities, u_periodic, v_periodic);
                       }>("Build a rational B-spline (NURBS) surface with a weight per pole.")
        .method<"poles", "", [](const S& s) { return to_rows(s.poles(), s.v_pole_count()); }>(
            "The control poles as `poles[i_u][i_v]`.")
        .method<"weights", "",
                [](const S& s) -> std::optional<std::vector<std::vector<double>>> {
                    // The return type is spelled out because the two returns differ in type, which
                    // a lambda cannot deduce. Weights have to be tested before they are
                    // dereferenced below.
                    if (!s.weights()) return std::nullopt;
                    // Cutting by the same column count as the poles makes weights[i][j] belong to
                    // poles[i][j]. The explicit span lets the template deduce its item type.
                    return to_rows(std::span<const double>(*s.weights()), s.v_pole_count());
                }>("The per-pole weights laid out as `poles`, or `None` when the surface\nis not rational.")
        .method<"u_knots", "", [](const S& s) { return to_list(s.u_knots()); }>("The distinct knots in u.")
        .method<"v_knots", "", [](const S& s) { return to_list(s.v_knots()); }>("The distinct knots in v.")
        .method<"u_multiplicities", "", [](const S& s) { return to_list(s.u_multiplicities()); }>(
            "The multiplicity of each u knot.")
        .method<"v_multiplicities", "", [](const S& s) { return to_list(s.v_multiplicities()); }>(
            "The multiplicity of each v knot.")
        .method<"u_degree", "", [](const S& s) { return static_cast<std::uint64_t>(s.u_degree()); }>(
            "The polynomial degree in u.")
        .method<"v_degree", "", [](const S& s) { return static_cast<std::uint64_t>(s.v_degree()); }>(
            "The polynomial degree in v.")
        .method<"u_pole_count", "", [](const S& s) { return static_cast<std::uint64_t>(s.u_pole_count()); }>(
            "The number of pole rows (the u direction).")
        .method<"v_pole_count", "", [](const S& s) { return static_cast<std::uint64_t>(s.v_pole_count()); }>(
            "The number of poles in each row (the v direction).")
        .method<"is_u_periodic", "", [](const S& s) { return s.is_u_periodic(); }>(
            "Whether the surface is periodic in u.")
        .method<"is_v_periodic", "", [](const S& s) { return s.is_v_periodic(); }>(
            "Whether the surface is periodic in v.")
        .method<"is_rational", "", [](const S& s) { return s.is_rational(); }>(
            "Whether the surface carries rational weights.");
    // The chain stops here because the shared rows come from helper templates that take the
    // builder as an argument and add to it in place.
    add_surface_evaluation(b);
    add_surface_point_queries(b);
    add_surface_bounds(b, ".", ".");
    // An omitted tol and an explicit None both arrive as a default-constructed Tolerance, so
    // extrema needs no case for a missing value.
    b.method<"transformed", "transform", [](const S& s, const Transform& t) { return s.transformed(t); }>(
         "Image of this surface under `transform` (maps every control pole).")
        .method<"extrema", "point, tol=None",
                [](const S& s, const Point3D& p, const Tol& tol) { return s.extrema(p, tol.value); }>(
            "The local minima of the distance from `point` to the surface,\n"
            "as `(u, v, distance)` tuples ordered by ascending distance.");
    // This helper computes the box from the surface's value, unlike add_no_surface_box, which
    // answers None without looking at it.
    add_surface_box(b);
    // Building comes last, once the rows above have been added to the builder.
    return b.build();
}

}  // namespace tavrilon::py
