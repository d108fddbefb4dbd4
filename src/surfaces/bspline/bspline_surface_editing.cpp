/*
 * Edits a surface by running row kernels on its knots, poles and weights in one parameter
 * direction. An operation picks the knot vector and pole layout of its direction, a kernel
 * computes new knots and poles, and these are joined with the other direction's knots into a new
 * surface. Splitting and extraction share one cutting step, which relies on its callers to have
 * checked the parameters. Reversal permutes poles and weights together, and the Bezier patches are
 * collected from a callback into a grid of surfaces.
 */
#include "surfaces/bspline/bspline_surface_editing.hpp"

#include <algorithm>
#include <array>

#include "bspline/editing/cutting.hpp"
#include "bspline/editing/elevation.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "bspline/editing/surface_patches.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

using D = SurfaceDirection;
using S = BSplineSurface;

const KnotVector& knots_of(const S& s, D d) noexcept { return d == D::U ? s.u_knot_vector() : s.v_knot_vector(); }

// A u edit sees one row of whole grid rows, a v edit n_u rows of single poles.
PoleLayout layout_of(const S& s, D d) noexcept {
    // Each layout takes the pole count of the other direction. For a grid of 4 u poles by 3 v
    // poles, a u edit sees one row of 4 groups of 3 poles, and a v edit sees 4 rows of 3 poles.
    return d == D::U ? PoleLayout::grid_along_u(s.v_pole_count()) : PoleLayout::grid_along_v(s.u_pole_count());
}

std::span<const double> weights_of(const S& s) noexcept { return editing::weight_span(s.weights()); }

// The surface with direction d's knots and the grid replaced; the other
// direction's knot vector is copied.
S rebuilt(const S& s, D d, KnotVector&& knots, CartesianPoles&& poles) {
    // The new knots must go into the slot of the edited direction. The pole grid already has its
    // new size in that direction, so swapped knot vectors would no longer match its rows and
    // columns.
    if (d == D::U) {
        return S::from_parts(std::move(knots), s.v_knot_vector(), std::move(poles.poles), std::move(poles.weights));
    }
    return S::from_parts(s.u_knot_vector(), std::move(knots), std::move(poles.poles), std::move(poles.weights));
}

// Runs an Insertion or an Elevation along d; the edit's error passes unchanged.
template <class Edit>
auto edited(const S& s, D d, const Edit& e)
    -> std::expected<S, typename decltype(e.apply(s.u_knot_vector(), s.poles(), PoleLayout{}))::error_type> {
    auto r = editing::edit(e, knots_of(s, d), s.poles(), weights_of(s), layout_of(s, d));
    if (!r) return std::unexpected(r.error());
    return rebuilt(s, d, std::move(r->knots), std::move(r->poles));
}

// The pieces of d between consecutive parameters (validated by the caller),
// the other direction copied.
std::vector<S> cut(const S& s, D d, std::span<const double> parameters) {
    std::vector<editing::Piece> pieces = editing::cut(knots_of(s, d), s.poles(), weights_of(s), layout_of(s, d),
                                                      parameters);
    // Consecutive parameters bound one piece, so 3 parameters must give 2 pieces. Callers index
    // the result directly without looking at its size, and this check is what makes that valid.
    if (pieces.size() + 1 != parameters.size()) throw InternalFailure("a piece between each two cuts");
    std::vector<S> out;
    out.reserve(pieces.size());
    for (editing::Piece& piece : pieces) out.push_back(rebuilt(s, d, std::move(piece.knots), std::move(piece.poles)));
    return out;
}

using Range = std::optional<std::pair<double, double>>;

// An absent range leaves its direction neither checked nor cut. With both ranges given, u is cut
// first and v is then cut from the u piece, so the second cut works on the poles that the first
// one kept.
std::expected<S, BSplineSplitError> extract_ranges(const S& s, Range u, Range v) {
    if (u) {
        if (auto e = editing::check_piece(s.u_knot_vector(), u->first, u->second)) return std::unexpected(*e);
    }
    if (v) {
        if (auto e = editing::check_piece(s.v_knot_vector(), v->first, v->second)) return std::unexpected(*e);
    }
    std::optional<S> u_piece;
    // A range that already is the whole clamped domain needs no cut, and u_piece then stays empty.
    if (u && !editing::is_whole_clamped_range(s.u_knot_vector(), u->first, u->second)) {
        const double parameters[2] = {u->first, u->second};
        // The vector from cut is a temporary that dies at the end of this statement, so its single
        // piece is moved into u_piece here.
        u_piece.emplace(std::move(cut(s, D::U, parameters)[0]));
    }
    // Cutting u copies the v knots unchanged, so the v range checked against s above is still
    // valid for the u piece.
    const S& base = u_piece ? *u_piece : s;
    if (v && !editing::is_whole_clamped_range(base.v_knot_vector(), v->first, v->second)) {
        const double parameters[2] = {v->first, v->second};
        return std::move(cut(base, D::V, parameters)[0]);
    }
    // Only u was cut. The explicit move takes the surface out of the optional instead of copying
    // its grid.
    if (u_piece) return std::move(*u_piece);
    return S(s);
}

// Picks values by index: result[k] is values[order[k]], so values {a, b, c} with order {2, 0, 1}
// give {c, a, b}. Every index must be below values.size(), as nothing is checked here.
template <class T>
std::vector<T> gathered(std::span<const T> values, std::span<const std::size_t> order) {
    std::vector<T> out;
    out.reserve(order.size());
    for (std::size_t i : order) out.push_back(values[i]);
    return out;
}

}  // namespace

std::expected<BSplineSurface, KnotInsertionError> insert_knot(const BSplineSurface& s, SurfaceDirection d, double t,
                                                              std::uint32_t times) {
    if (times == 0) return S(s);
    std::array<double, editing::MAX_KNOT_COPIES> copies;
    copies.fill(t);
    // The kernel takes a list of values, so a repeated insertion is a list of equal ones. The cap
    // keeps the span inside the fixed array however large times is.
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    return edited(s, d, editing::Insertion{std::span<const double>(copies.data(), c)});
}

std::expected<BSplineSurface, KnotInsertionError> refine_knots(const BSplineSurface& s, SurfaceDirection d,
                                                               std::span<const double> knots) {
    if (knots.empty()) return S(s);
    return edited(s, d, editing::Insertion{knots});
}

std::expected<std::pair<BSplineSurface, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineSurface& s,
                                                                                      SurfaceDirection d, double t,
                                                                                      std::uint32_t times,
                                                                                      double max_deviation) {
    // Unlike insert_knot, zero times still reports a bad value or bound. The check needs a list,
    // so t is passed as a list of one.
    if (times == 0) {
        const double one[1] = {t};
        if (auto e = editing::check_removal(knots_of(s, d), one, max_deviation)) return std::unexpected(*e);
        return std::pair<S, std::uint32_t>(S(s), 0);
    }
    std::array<double, editing::MAX_KNOT_COPIES> copies;
    copies.fill(t);
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    auto r = remove_knots(s, d, std::span<const double>(copies.data(), c), max_deviation);
    if (!r) return std::unexpected(r.error());
    // At most c copies can be removed, and c is no larger than times, so the count fits in 32
    // bits.
    return std::pair<S, std::uint32_t>(std::move(r->first), static_cast<std::uint32_t>(r->second));
}

std::expected<std::pair<BSplineSurface, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineSurface& s,
                                                                                       SurfaceDirection d,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation) {
    const KnotVector& kv = knots_of(s, d);
    // Errors come only from this check. An empty result from the kernel below is not an error: it
    // is returned as a copy of the surface with a count of 0.
    if (auto e = editing::check_removal(kv, knots, max_deviation)) return std::unexpected(*e);
    auto r = editing::remove_knots(kv, s.poles(), weights_of(s), layout_of(s, d), knots, max_deviation);
    if (!r) return std::pair<S, std::uint64_t>(S(s), 0);
    return std::pair<S, std::uint64_t>(rebuilt(s, d, std::move(r->edited.knots), std::move(r->edited.poles)), r->count);
}

std::expected<BSplineSurface, DegreeElevationError> elevate_degree(const BSplineSurface& s, SurfaceDirection d,
                                                                   std::uint64_t amount) {
    // Comparing with the remaining room avoids the sum degree + amount, which could wrap for a
    // huge amount and pass. With a limit of 25 and degree 3, an amount of 22 is accepted and 23 is
    // refused.
    if (amount > MAX_BSPLINE_DEGREE - knots_of(s, d).degree()) {
        return std::unexpected(DegreeElevationError::DegreeTooHigh);
    }
    return edited(s, d, editing::Elevation{static_cast<std::size_t>(amount)});
}

std::expected<std::pair<BSplineSurface, BSplineSurface>, BSplineSplitError> split_at(const BSplineSurface& s,
                                                                                     SurfaceDirection d, double t) {
    const Domain dom = knots_of(s, d).domain();
    // This must come before the range tests, because every comparison with NaN is false and a NaN
    // would pass them all.
    if (!is_finite(t)) return std::unexpected(BSplineSplitError::NonFiniteParameter);
    if (t < dom.start || t > dom.end) return std::unexpected(BSplineSplitError::ParameterOutOfBounds);
    // A cut at either end of the domain would leave one piece with no length. A periodic direction
    // is treated the same way: t is not wrapped into the domain.
    if (t == dom.start || t == dom.end) return std::unexpected(BSplineSplitError::EmptyPiece);
    const double parameters[3] = {dom.start, t, dom.end};
    std::vector<S> pieces = cut(s, d, parameters);
    // Built in the result, so that each piece is moved once.
    return std::expected<std::pair<S, S>, BSplineSplitError>(std::in_place, std::move(pieces[0]), std::move(pieces[1]));
}

std::expected<BSplineSurface, BSplineSplitError> extract(const BSplineSurface& s, std::pair<double, double> u_range,
                                                         std::pair<double, double> v_range) {
    return extract_ranges(s, u_range, v_range);
}
std::expected<BSplineSurface, BSplineSplitError> extract(const BSplineSurface& s, SurfaceDirection d, double first,
                                                         double last) {
    if (d == D::U) return extract_ranges(s, std::pair(first, last), std::nullopt);
    return extract_ranges(s, std::nullopt, std::pair(first, last));
}

BSplineSurface reversed(const BSplineSurface& s, SurfaceDirection d) {
    const KnotVector& kv = knots_of(s, d);
    const std::size_t n_u = s.u_pole_count();
    const std::size_t n_v = s.v_pole_count();
    std::vector<std::size_t> order;
    order.reserve(n_u * n_v);
    if (d == D::U) {
        // Whole rows move.
        for (std::size_t i = 0; i < n_u; ++i) {
            // The new row i is copied from the mirrored row, whose first pole is at row index
            // times n_v. With n_v = 3, source row 2 supplies the indices 6, 7 and 8.
            const std::size_t from = editing::reversed_pole_index(kv, i) * n_v;
            for (std::size_t j = 0; j < n_v; ++j) order.push_back(from + j);
        }
    } else {
        // Poles move within their row.
        std::vector<std::size_t> m(n_v);
        // The column mapping is the same for every row, so it is worked out once and reused with
        // each row's offset.
        for (std::size_t j = 0; j < n_v; ++j) m[j] = editing::reversed_pole_index(kv, j);
        for (std::size_t i = 0; i < n_u; ++i) {
            for (std::size_t j = 0; j < n_v; ++j) order.push_back(i * n_v + m[j]);
        }
    }
    CartesianPoles poles{gathered(s.poles(), order), std::nullopt};
    // Weights follow the same order as the poles, which keeps each weight with its own pole. A
    // surface without weights stays without them.
    if (s.weights()) poles.weights = gathered(std::span<const double>(*s.weights()), order);
    return rebuilt(s, d, editing::reversed_knots(kv), std::move(poles));
}

std::vector<std::vector<BSplineSurface>> to_bezier_patches(const BSplineSurface& s) {
    const std::size_t p = s.u_degree();
    const std::size_t q = s.v_degree();
    const std::size_t v_spans = s.v_knots().size() - 1;
    std::vector<std::vector<BSplineSurface>> out;
    out.reserve(s.u_knots().size() - 1);
    editing::surface_patches(
        s.u_knot_vector(), s.v_knot_vector(), s.poles(), weights_of(s), [&](editing::BezierPatch&& patch) {
            // Rows are opened when a patch first needs them, so indexing by u_span below is in
            // range. The v index is not stored by position: a patch lands at the end of its row,
            // so patches of one u span have to arrive in increasing v order.
            while (patch.u_span >= out.size()) {
                out.emplace_back();
                out.back().reserve(v_spans);
            }
            out[patch.u_span].push_back(BSplineSurface::from_parts(KnotVector::bezier(p, patch.u_start, patch.u_end),
                                                                   KnotVector::bezier(q, patch.v_start, patch.v_end),
                                                                   std::move(patch.poles), std::move(patch.weights)));
        });
    return out;
}

}  // namespace tavrilon
