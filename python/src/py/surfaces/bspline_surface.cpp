// BSplineSurface: construction, accessors and queries.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "py/surfaces/queries.hpp"
#include "py/surfaces/shape_rows.hpp"
#include "py/values/parametrization_option.hpp"
#include "surfaces/bspline/bspline_surface_editing.hpp"
#include "surfaces/bspline/bspline_surface_fitting.hpp"

namespace tavrilon::py {

namespace {

using S = BSplineSurface;
using D = SurfaceDirection;

// Copies a borrowed view into an owning vector, so the values handed on to Python do not depend on
// the storage inside the surface. An empty span gives an empty list. The item type is deduced from
// the span, which lets one function serve both the knots and the multiplicities.
template <class T>
std::vector<T> to_list(std::span<const T> items) {
    return std::vector<T>(items.begin(), items.end());
}

// A row-major grid cut into rows of `columns` items.
template <class T>
std::vector<std::vector<T>> to_rows(std::span<const T> items, std::size_t columns) {
    std::vector<std::vector<T>> rows;
    // Zero columns would divide by zero in the reserve below and leave the loop unable to advance,
    // so the answer is no rows at all.
    if (columns == 0) return rows;
    // Integer division counts the full rows only, which is exactly how many the loop appends, so
    // the outer vector never has to grow.
    rows.reserve(items.size() / columns);
    // The test is on the end of the row, not on its start, so a trailing partial row is dropped
    // and no row reads past the items. With 6 items and 3 columns, `at` takes 0 and 3 and stops at
    // 6; with 7 items the stops are the same and the seventh is left out.
    for (std::size_t at = 0; at + columns <= items.size(); at += columns) {
        // Iterator offsets are signed, so the unsigned position is converted explicitly before it
        // is added.
        rows.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(at),
                          items.begin() + static_cast<std::ptrdiff_t>(at + columns));
    }
    return rows;
}

// The constructor and new_rational; the library checks everything, the
// binding only converts.
void add_construction(ClassBuilder<S>& b) {
    // The names in the string stand in the order of the lambda's parameters. Keep the two in step
    // by hand: the degrees share a type, as do the two knot vectors and the two multiplicity
    // vectors, so swapping u and v in one place would still compile.
    b.constructor<
         "u_degree, v_degree, poles, u_knots, u_multiplicities, v_knots, v_multiplicities, u_periodic, "
         "v_periodic",
         [](std::uint64_t u_degree, std::uint64_t v_degree, const std::vector<std::vector<Point3D>>& poles,
            const std::vector<double>& u_knots, const std::vector<std::uint32_t>& u_multiplicities,
            const std::vector<double>& v_knots, const std::vector<std::uint32_t>& v_multiplicities, bool u_periodic,
            bool v_periodic) {
             // `S::make` is called with nine arguments here and with ten in `new_rational`, so a
             // bare `&S::make`, as the analytic surfaces pass it, would not single out one
             // function. The lambda makes the choice.
             return S::make(u_degree, v_degree, poles, u_knots, u_multiplicities, v_knots, v_multiplicities, u_periodic,
                            v_periodic);
         }>()
        .static_method<"new_rational",
                       "u_degree, v_degree, poles, weights, u_knots, u_multiplicities, v_knots, v_multiplicities, "
                       "u_periodic, v_periodic",
                       [](std::uint64_t u_degree, std::uint64_t v_degree,
                          const std::vector<std::vector<Point3D>>& poles,
                          const std::vector<std::vector<double>>& weights, const std::vector<double>& u_knots,
                          const std::vector<std::uint32_t>& u_multiplicities, const std::vector<double>& v_knots,
                          const std::vector<std::uint32_t>& v_multiplicities, bool u_periodic, bool v_periodic) {
                           // The weights come straight after the poles and are nested the same
                           // way, so `weights[i][j]` belongs to `poles[i][j]`.
                           return S::make(u_degree, v_degree, poles, weights, u_knots, u_multiplicities, v_knots,
                                          v_multiplicities, u_periodic, v_periodic);
                       }>("Build a rational B-spline (NURBS) surface with a weight per pole.");
}

// What the surface was built from, direction by direction.
void add_accessors(ClassBuilder<S>& b) {
    // The poles are stored flat with v running fastest, so a row is as long as the v pole count.
    // With 2 poles in u and 3 in v, the six items become two rows of three and `poles[1][0]` is
    // flat item 3. Cutting by the u count would still give a grid, three rows of two, but with the
    // poles in the wrong places.
    b.method<"poles", "", [](const S& s) { return to_rows(s.poles(), s.v_pole_count()); }>(
         "The control poles as `poles[i_u][i_v]`.")
        .method<"weights", "",
                [](const S& s) -> std::optional<std::vector<std::vector<double>>> {
                    // Tested before the dereference below, since a surface that is not rational
                    // has no weights to read. The empty optional reaches Python as `None`, which
                    // differs from an empty list.
                    if (!s.weights()) return std::nullopt;
                    // The span is spelled out because `to_rows` deduces its item type from a span
                    // argument, and template deduction applies no conversions. The row length must
                    // match the one used for the poles, or weights and poles would no longer line
                    // up.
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
}

// Evaluation, point queries, bounds, the bounding box, transformed and
// extrema.
void add_queries(ClassBuilder<S>& b) {
    // The shared helpers are called one by one instead of through `add_analytic_surface_queries`,
    // because that would also add `parameters_of`, which only the analytic surfaces have to
    // provide, and its own `transformed` row next to the one below.
    add_surface_evaluation(b);
    add_surface_point_queries(b);
    // Both remarks are a bare full stop: the bounds depend on the instance, so neither "a whole
    // turn" nor "unbounded" would hold for each B-spline.
    add_surface_bounds(b, ".", ".");
    // The box is computed from the instance, as for the sphere and the torus; the plane, cylinder
    // and cone answer `None` instead.
    add_surface_box(b);
    // `extrema` can return several candidates where `project_point` returns one. As they are
    // ordered by distance, the first tuple, if there is one, is the nearest of them.
    b.method<"transformed", "transform", [](const S& s, const Transform& t) { return s.transformed(t); }>(
         "Image of this surface under `transform` (maps every control pole).")
        .method<"extrema", "point, tol=None",
                [](const S& s, const Point3D& p, const Tol& tol) { return s.extrema(p, tol.value); }>(
            "The local minima of the distance from `point` to the surface,\n"
            "as `(u, v, distance)` tuples ordered by ascending distance.");
}

// Knot insertion and removal and degree elevation in either direction, each
// keeping the shape.
void add_knot_editing(ClassBuilder<S>& b) {
    // The methods come in u and v pairs that call one library function and differ only in `D::U`
    // or `D::V`, so a change to one row of a pair belongs in the other too. The surface is taken
    // by const reference: each edit returns a new surface and leaves the Python object as it was.
    b.method<"insert_u_knot", "u, times",
             [](const S& s, double u, std::uint32_t times) { return insert_knot(s, D::U, u, times); }>(
         "The surface with the knot `u` inserted `times` times in the `u`\ndirection (same shape, more poles).")
        .method<"insert_v_knot", "v, times",
                [](const S& s, double v, std::uint32_t times) { return insert_knot(s, D::V, v, times); }>(
            "The surface with the knot `v` inserted `times` times in the `v`\ndirection (same shape, more poles).")
        .method<"refine_u_knots", "knots",
                [](const S& s, const std::vector<double>& knots) { return refine_knots(s, D::U, knots); }>(
            "The surface with each of `knots` inserted once in the `u`\ndirection (same shape, more poles).")
        .method<"refine_v_knots", "knots",
                [](const S& s, const std::vector<double>& knots) { return refine_knots(s, D::V, knots); }>(
            "The surface with each of `knots` inserted once in the `v`\ndirection (same shape, more poles).")
        .method<"remove_u_knot", "u, times, max_deviation",
                [](const S& s, double u, std::uint32_t times, double max_deviation) {
                    // Unlike insertion, removal can change the shape, hence the deviation limit.
                    // It may also stop early, so the count comes back with the surface: with
                    // `times` 3 and a count of 1, two of the requested removals were not made, and
                    // the caller has to compare the numbers to notice.
                    return remove_knot(s, D::U, u, times, max_deviation);
                }>(
            "The surface with the knot `u` removed up to `times` times in the `u`\n"
            "direction, and how many copies were removed: a removal is kept\n"
            "only while every point stays within `max_deviation` of this one.")
        .method<"remove_v_knot", "v, times, max_deviation",
                [](const S& s, double v, std::uint32_t times, double max_deviation) {
                    return remove_knot(s, D::V, v, times, max_deviation);
                }>(
            "The surface with the knot `v` removed up to `times` times in the `v`\n"
            "direction, and how many copies were removed: a removal is kept\n"
            "only while every point stays within `max_deviation` of this one.")
        .method<"remove_u_knots", "knots, max_deviation",
                [](const S& s, const std::vector<double>& knots, double max_deviation) {
                    // There is no `times` here, as each listed knot is removed once. The count is
                    // a total over the list: with five knots and a count of 3, two removals were
                    // not made, but the number does not tell which.
                    return remove_knots(s, D::U, knots, max_deviation);
                }>(
            "The surface with each of `knots` removed once in the `u`\n"
            "direction, and how many copies were removed in all.")
        .method<"remove_v_knots", "knots, max_deviation",
                [](const S& s, const std::vector<double>& knots, double max_deviation) {
                    return remove_knots(s, D::V, knots, max_deviation);
                }>(
            "The surface with each of `knots` removed once in the `v`\n"
            "direction, and how many copies were removed in all.")
        .method<"elevate_u_degree", "amount",
                [](const S& s, std::uint64_t amount) { return elevate_degree(s, D::U, amount); }>(
            "The surface of `u` degree raised by `amount` (same shape).")
        .method<"elevate_v_degree", "amount", [](const S& s, std::uint64_t amount) {
            // `amount` is added to the present degree and is not the degree to reach: 2 on a cubic
            // direction gives degree 5.
            return elevate_degree(s, D::V, amount);
        }>("The surface of `v` degree raised by `amount` (same shape).");
}

// Splitting, extraction, reversal and Bezier patches.
void add_splitting(ClassBuilder<S>& b) {
    // The halves are non-periodic even when the surface is periodic, so code that relies on
    // wrapping around in the split direction cannot use them in its place.
    b.method<"split_u_at", "u", [](const S& s, double u) { return split_at(s, D::U, u); }>(
         "The two halves split at `u`, each a clamped, non-periodic B-spline.")
        .method<"split_v_at", "v", [](const S& s, double v) { return split_at(s, D::V, v); }>(
            "The two halves split at `v`, each a clamped, non-periodic B-spline.")
        .method<"extract", "u_range, v_range",
                [](const S& s, const std::pair<double, double>& u_range, const std::pair<double, double>& v_range) {
                    // This form cuts both directions at once, while `extract_u` and `extract_v`
                    // name a direction and leave the other alone. In a periodic direction over [0,
                    // 4], the range (3, 5) crosses the seam at 4 and is allowed, whereas (0, 5) is
                    // longer than the period.
                    return extract(s, u_range, v_range);
                }>(
            "The piece over `u_range × v_range` as a clamped, non-periodic\n"
            "B-spline (a range may cross the seam of a periodic direction, up\n"
            "to one period).")
        .method<"extract_u", "first, last",
                [](const S& s, double first, double last) { return extract(s, D::U, first, last); }>(
            "The piece over `[first, last]` in `u`, the `v` direction\nunchanged.")
        .method<"extract_v", "first, last",
                [](const S& s, double first, double last) { return extract(s, D::V, first, last); }>(
            "The piece over `[first, last]` in `v`, the `u` direction\nunchanged.")
        .method<"reversed_u", "", [](const S& s) { return reversed(s, D::U); }>(
            "The surface with the `u` parameter mirrored, keeping a periodic\n`u` direction periodic.")
        .method<"reversed_v", "", [](const S& s) { return reversed(s, D::V); }>(
            "The surface with the `v` parameter mirrored, keeping a periodic\n`v` direction periodic.")
        .method<"to_bezier_patches", "", [](const S& s) { return to_bezier_patches(s); }>(
            "The polynomial patch of each pair of knot spans as a Bézier\n"
            "B-spline surface: `patches[i][j]` covers the `i`-th `u` span and\n"
            "the `j`-th `v` span.");
}

// Least-squares fits through grids of points.
void add_fitting(ClassBuilder<S>& b) {
    // The lambda returns an already converted Python object, not a surface, because reading the
    // parametrization can fail before there is a surface to return.
    b.static_method<"approximate",
                    "points, u_degree, v_degree, u_pole_count, v_pole_count, "
                    "parametrization=\"centripetal\"",
                    [](const std::vector<std::vector<Point3D>>& points, std::uint64_t u_degree, std::uint64_t v_degree,
                       std::uint64_t u_pole_count, std::uint64_t v_pole_count,
                       const ParametrizationOption& parametrization) -> Converted<S> {
                        const auto mode = parametrization_of(parametrization);
                        // A null result tells CPython that an exception is set, so
                        // `parametrization_of` has to set one whenever it returns nothing. Leaving
                        // here also keeps the dereference of `mode` below valid.
                        if (!mode) return nullptr;
                        // The caller fixes the pole counts here and accepts whatever deviation
                        // results; `approximate_within` fixes the deviation and lets the pole
                        // counts follow.
                        return to_py(
                            approximate_surface(points, u_degree, v_degree, u_pole_count, v_pole_count, *mode));
                    }>(
         "Least-squares B-spline fit through the grid `points[i][j]`.\n\n"
         "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`.")
        .static_method<
            "approximate_within", "points, u_degree, v_degree, max_deviation, parametrization=\"centripetal\"",
            [](const std::vector<std::vector<Point3D>>& points, std::uint64_t u_degree, std::uint64_t v_degree,
               double max_deviation, const ParametrizationOption& parametrization) -> Converted<S> {
                // Resolved before the fit starts, so an option that is not accepted costs no work
                // on a large grid.
                const auto mode = parametrization_of(parametrization);
                if (!mode) return nullptr;
                return to_py(approximate_surface_within(points, u_degree, v_degree, max_deviation, *mode));
            }>(
            "Least-squares B-spline fit through the grid `points[i][j]` with as\n"
            "few poles as keep every point within `max_deviation` of the\n"
            "surface.\n\n"
            "`parametrization` is `\"centripetal\"` (the default) or `\"chordal\"`.");
}

}  // namespace

// Assembles the Python class by passing one builder by reference through the functions above, each
// adding its group of rows. The type object comes from the closing `b.build()`, so a new group has
// to be added before that call.
PyTypeObject* PyClass<BSplineSurface>::build() {
    ClassBuilder<S> b(surfaces_module, "A tensor-product B-spline (optionally rational, optionally periodic) surface.");
    add_construction(b);
    add_accessors(b);
    add_queries(b);
    add_knot_editing(b);
    add_splitting(b);
    add_fitting(b);
    return b.build();
}

}  // namespace tavrilon::py
