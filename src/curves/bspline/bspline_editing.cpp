/*
 * Edits curves without changing the input: knots are inserted or removed, the degree is raised,
 * and curves are cut into pieces, extracted, split or reversed, each time giving new curves. For
 * most edits a helper in editing writes flat knots, poles and weights into a fresh ShapeBlock, and
 * from_block builds the curve on it and checks the pole count against the knots. Requests that
 * change nothing give a plain copy. Unusable arguments come back as error values, while a broken
 * internal promise throws InternalFailure.
 */
#include "curves/bspline/bspline_editing.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "bspline/editing/bezier_walker.hpp"
#include "bspline/editing/cutting.hpp"
#include "bspline/editing/elevation.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

// Rebuilds the curve from its parts instead of using the copy constructor, so the result has no
// span tree even when c has already built one.
BSplineCurve3D copy_of(const BSplineCurve3D& c) {
    return BSplineCurve3D::from_parts(c.knot_vector(), c.poles(), c.weights());
}

}  // namespace

std::expected<BSplineCurve3D, KnotInsertionError> refine_knots(const BSplineCurve3D& curve,
                                                               std::span<const double> knots) {
    if (knots.empty()) return copy_of(curve);
    auto block = editing::insert_into_block(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                            knots);
    if (!block) return std::unexpected(block.error());
    // Insertion keeps degree and periodicity; the new pole count has to follow from the new knots,
    // or from_block throws.
    return BSplineCurve3D::from_block(curve.degree(), std::move(*block), curve.is_periodic());
}

std::expected<BSplineCurve3D, KnotInsertionError> insert_knot(const BSplineCurve3D& curve, double u,
                                                              std::uint32_t times) {
    // Returns before u is looked at, so zero copies succeed for any u, even NaN.
    if (times == 0) return copy_of(curve);
    std::array<double, editing::MAX_KNOT_COPIES> copies;
    copies.fill(u);
    // The copies sit in a fixed array, so a larger count is cut to its size: a request for a
    // million copies goes on as MAX_KNOT_COPIES of them.
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    return refine_knots(curve, std::span<const double>(copies.data(), c));
}

std::expected<std::pair<BSplineCurve3D, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineCurve3D& curve,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation) {
    if (auto e = editing::check_removal(curve.knot_vector(), knots, max_deviation)) return std::unexpected(*e);
    auto r = editing::remove_into_block(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                        knots, max_deviation);
    // An empty result is not an error: it becomes an unchanged copy with a removal count of 0.
    if (!r) return std::pair<BSplineCurve3D, std::uint64_t>(copy_of(curve), 0);
    return std::pair<BSplineCurve3D, std::uint64_t>(
        BSplineCurve3D::from_block(curve.degree(), std::move(r->first), curve.is_periodic()), r->second);
}

std::expected<std::pair<BSplineCurve3D, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineCurve3D& curve,
                                                                                      double u, std::uint32_t times,
                                                                                      double max_deviation) {
    // With zero copies, remove_knots gets an empty list and never sees u, so u is checked here
    // through a list of one. A valid u then goes on with c = 0.
    if (times == 0) {
        const double one[1] = {u};
        if (auto e = editing::check_removal(curve.knot_vector(), one, max_deviation)) return std::unexpected(*e);
    }
    std::array<double, editing::MAX_KNOT_COPIES> copies;
    copies.fill(u);
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    auto r = remove_knots(curve, std::span<const double>(copies.data(), c), max_deviation);
    if (!r) return std::unexpected(r.error());
    return std::pair<BSplineCurve3D, std::uint32_t>(std::move(r->first), static_cast<std::uint32_t>(r->second));
}

std::expected<BSplineCurve3D, DegreeElevationError> elevate_degree(const BSplineCurve3D& curve, std::uint64_t amount) {
    // Compared by subtraction because degree + amount could overflow: for degree 3 and the largest
    // 64-bit amount the sum would wrap to 2 and pass. This relies on the degree being no more than
    // the maximum.
    if (amount > MAX_BSPLINE_DEGREE - curve.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    if (amount == 0) return copy_of(curve);
    auto block = editing::elevate_into_block(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                             static_cast<std::size_t>(amount));
    if (!block) return std::unexpected(block.error());
    // The block's knots already belong to the raised degree, so the old one would lead to a wrong
    // pole count.
    return BSplineCurve3D::from_block(curve.degree() + static_cast<std::size_t>(amount), std::move(*block),
                                      curve.is_periodic());
}

namespace {

// One Bezier segment as a curve of its own block: degree + 1 copies of each
// end, the segment's poles (divided back from homogeneous form when rational).
template <class P>
BSplineCurve3D bezier_curve(std::size_t p, std::span<const P> q, double s, double e) {
    constexpr bool rational = std::is_same_v<P, HomogeneousPoint>;
    // A clamped single span of degree p has 2(p + 1) flat knots and p + 1 poles: 8 and 4 for a
    // cubic. The pole type alone decides whether the block has room for weights.
    ShapeBlock block(2 * (p + 1), p + 1, rational);
    const std::span<double> flat = block.knots();
    std::fill_n(flat.begin(), p + 1, s);
    std::fill_n(flat.begin() + static_cast<std::ptrdiff_t>(p + 1), p + 1, e);
    if constexpr (rational) {
        editing::write_rational_row(q, 0, p + 1, 0, 0, {}, {}, block.poles().data(), block.weights().data());
    } else {
        std::copy(q.begin(), q.end(), block.poles().begin());
    }
    return BSplineCurve3D::from_block(p, std::move(block), false);
}

}  // namespace

std::vector<BSplineCurve3D> to_bezier_pieces(const BSplineCurve3D& curve) {
    const KnotVector& kv = curve.knot_vector();
    const std::size_t p = kv.degree();
    std::vector<BSplineCurve3D> out;
    // The distinct knots bound at most one span fewer than their number, so this is enough for the
    // pieces without growing.
    out.reserve(kv.knots().size());
    if (!curve.is_rational()) {
        editing::Walker<Point3D> walker(kv, 1);
        walker.for_each_piece(editing::PlainSource<Point3D>(curve.poles()),
                              [&](std::size_t, std::span<const Point3D> q, double s, double e) {
                                  // bezier_curve copies q into a block of its own, so the piece
                                  // does not depend on the walker's storage after the callback
                                  // returns.
                                  out.push_back(bezier_curve(p, q, s, e));
                              });
        return out;
    }
    editing::Walker<HomogeneousPoint> walker(kv, 1);
    // Rational curves are cut in homogeneous form, where the weight is a coordinate like the
    // others. The weights can be dereferenced because the non-rational case has returned above.
    walker.for_each_piece(WeightedPoles(curve.poles(), *curve.weights()),
                          [&](std::size_t, std::span<const HomogeneousPoint> q, double s, double e) {
                              out.push_back(bezier_curve(p, q, s, e));
                          });
    return out;
}

namespace {

BSplineCurve3D piece_curve(std::size_t degree, ShapeBlock&& piece) {
    // A piece is always open, even when it is cut from a periodic curve.
    return BSplineCurve3D::from_block(degree, std::move(piece), false);
}

}  // namespace

std::expected<BSplineCurve3D, BSplineSplitError> extract(const BSplineCurve3D& curve, double first, double last) {
    const KnotVector& kv = curve.knot_vector();
    if (auto e = editing::check_piece(kv, first, last)) return std::unexpected(*e);
    // The full range of a clamped curve needs no cutting and is copied as it stands.
    if (editing::is_whole_clamped_range(kv, first, last)) return copy_of(curve);
    // Two cuts enclose one piece, hence the single slot. The slot is optional because cut_into
    // fills it; if it stays empty, the function throws instead of reading it.
    const double parameters[2] = {first, last};
    std::array<std::optional<ShapeBlock>, 1> pieces;
    editing::cut_into(kv, curve.poles(), editing::weight_span(curve.weights()), PoleLayout::curve(), parameters,
                      pieces);
    if (!pieces[0]) throw InternalFailure("a piece between each two cuts");
    return piece_curve(kv.degree(), std::move(*pieces[0]));
}

std::expected<std::pair<BSplineCurve3D, BSplineCurve3D>, BSplineSplitError> split_at(const BSplineCurve3D& curve,
                                                                                     double u) {
    const KnotVector& kv = curve.knot_vector();
    const Domain d = kv.domain();
    // NaN has to be caught first, since it would fail each comparison below and reach the cutting.
    if (!is_finite(u)) return std::unexpected(BSplineSplitError::NonFiniteParameter);
    if (u < d.start || u > d.end) return std::unexpected(BSplineSplitError::ParameterOutOfBounds);
    // On a domain from 0 to 2, u = 2.5 is out of bounds, u = 2 would leave a piece without length,
    // and u = 1 gives the pieces 0 to 1 and 1 to 2.
    if (u == d.start || u == d.end) return std::unexpected(BSplineSplitError::EmptyPiece);
    const double parameters[3] = {d.start, u, d.end};
    std::array<std::optional<ShapeBlock>, 2> pieces;
    editing::cut_into(kv, curve.poles(), editing::weight_span(curve.weights()), PoleLayout::curve(), parameters,
                      pieces);
    if (!pieces[0] || !pieces[1]) throw InternalFailure("a piece between each two cuts");
    return std::expected<std::pair<BSplineCurve3D, BSplineCurve3D>, BSplineSplitError>(
        std::in_place, piece_curve(kv.degree(), std::move(*pieces[0])),
        piece_curve(kv.degree(), std::move(*pieces[1])));
}

BSplineCurve3D reversed(const BSplineCurve3D& curve) {
    const KnotVector& kv = curve.knot_vector();
    const std::size_t n = curve.pole_count();
    std::vector<Point3D> poles(n);
    std::optional<std::vector<double>> weights;
    if (curve.is_rational()) weights.emplace(n);
    for (std::size_t j = 0; j < n; ++j) {
        // Pole and weight are read through the same index i, so each pole keeps its weight. The
        // index comes from the knot vector and must agree with reversed_knots below.
        const std::size_t i = editing::reversed_pole_index(kv, j);
        poles[j] = curve.poles()[i];
        if (weights) (*weights)[j] = (*curve.weights())[i];
    }
    // from_parts copies the arrays into a new block and throws if the reversed knots call for
    // another pole count.
    return BSplineCurve3D::from_parts(editing::reversed_knots(kv), std::move(poles), std::move(weights));
}

}  // namespace tavrilon
