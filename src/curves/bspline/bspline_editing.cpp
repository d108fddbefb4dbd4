#include "curves/bspline/bspline_editing.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "bspline/editing/bezier_walker.hpp"
#include "bspline/editing/cutting.hpp"
#include "bspline/editing/elevation.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "values/fp.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {

namespace {

using editing::EditResult;

BSplineCurve3D wrap(EditResult&& r) {
    return BSplineCurve3D::from_parts(std::move(r.knots), std::move(r.poles.poles), std::move(r.poles.weights));
}

BSplineCurve3D copy_of(const BSplineCurve3D& c) {
    return BSplineCurve3D::from_parts(c.knot_vector(), c.poles(), c.weights());
}

}  // namespace

std::expected<BSplineCurve3D, KnotInsertionError> refine_knots(const BSplineCurve3D& curve,
                                                               std::span<const double> knots) {
    if (knots.empty()) return copy_of(curve);
    if (!curve.is_periodic()) {
        auto block = editing::insert_into_block(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                                knots);
        if (!block) return std::unexpected(block.error());
        return BSplineCurve3D::from_block(curve.degree(), std::move(*block), false);
    }
    const editing::Insertion insertion{knots};
    auto r = editing::edit(insertion, curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                           PoleLayout::curve());
    if (!r) return std::unexpected(r.error());
    return wrap(std::move(*r));
}

std::expected<BSplineCurve3D, KnotInsertionError> insert_knot(const BSplineCurve3D& curve, double u,
                                                              std::uint32_t times) {
    if (times == 0) return copy_of(curve);
    std::array<double, editing::MAX_KNOT_COPIES> copies;
    copies.fill(u);
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    return refine_knots(curve, std::span<const double>(copies.data(), c));
}

std::expected<std::pair<BSplineCurve3D, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineCurve3D& curve,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation) {
    if (auto e = editing::check_removal(curve.knot_vector(), knots, max_deviation)) return std::unexpected(*e);
    auto r = editing::remove_knots(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                   PoleLayout::curve(), knots, max_deviation);
    if (!r) return std::pair<BSplineCurve3D, std::uint64_t>(copy_of(curve), 0);
    return std::pair<BSplineCurve3D, std::uint64_t>(wrap(std::move(r->edited)), r->count);
}

std::expected<std::pair<BSplineCurve3D, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineCurve3D& curve,
                                                                                      double u, std::uint32_t times,
                                                                                      double max_deviation) {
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
    if (amount > MAX_BSPLINE_DEGREE - curve.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    const editing::Elevation elevation{static_cast<std::size_t>(amount)};
    auto r = editing::edit(elevation, curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                           PoleLayout::curve());
    if (!r) return std::unexpected(r.error());
    return wrap(std::move(*r));
}

std::vector<BSplineCurve3D> to_bezier_pieces(const BSplineCurve3D& curve) {
    const KnotVector& kv = curve.knot_vector();
    const std::size_t p = kv.degree();
    std::vector<BSplineCurve3D> out;
    out.reserve(kv.knots().size());
    if (!curve.is_rational()) {
        editing::Walker<Point3D> walker(kv, 1);
        walker.for_each_piece(editing::PlainSource<Point3D>(curve.poles()),
                              [&](std::size_t, std::span<const Point3D> q, double s, double e) {
                                  out.push_back(BSplineCurve3D::from_parts(
                                      KnotVector::bezier(p, s, e), std::vector<Point3D>(q.begin(), q.end()),
                                      std::nullopt));
                              });
        return out;
    }
    editing::Walker<HomogeneousPoint> walker(kv, 1);
    walker.for_each_piece(WeightedPoles(curve.poles(), *curve.weights()),
                          [&](std::size_t, std::span<const HomogeneousPoint> q, double s, double e) {
                              CartesianPoles parts = editing::split_homogeneous(q);
                              out.push_back(BSplineCurve3D::from_parts(KnotVector::bezier(p, s, e),
                                                                       std::move(parts.poles),
                                                                       std::move(parts.weights)));
                          });
    return out;
}

namespace {

BSplineCurve3D piece_curve(std::size_t degree, ShapeBlock&& piece) {
    return BSplineCurve3D::from_block(degree, std::move(piece), false);
}

}  // namespace

std::expected<BSplineCurve3D, BSplineSplitError> extract(const BSplineCurve3D& curve, double first, double last) {
    const KnotVector& kv = curve.knot_vector();
    if (auto e = editing::check_piece(kv, first, last)) return std::unexpected(*e);
    if (editing::is_whole_clamped_range(kv, first, last)) return copy_of(curve);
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
    if (!is_finite(u)) return std::unexpected(BSplineSplitError::NonFiniteParameter);
    if (u < d.start || u > d.end) return std::unexpected(BSplineSplitError::ParameterOutOfBounds);
    if (u == d.start || u == d.end) return std::unexpected(BSplineSplitError::EmptyPiece);
    const double parameters[3] = {d.start, u, d.end};
    std::array<std::optional<ShapeBlock>, 2> pieces;
    editing::cut_into(kv, curve.poles(), editing::weight_span(curve.weights()), PoleLayout::curve(), parameters,
                      pieces);
    if (!pieces[0] || !pieces[1]) throw InternalFailure("a piece between each two cuts");
    return std::expected<std::pair<BSplineCurve3D, BSplineCurve3D>, BSplineSplitError>(
        std::in_place, piece_curve(kv.degree(), std::move(*pieces[0])), piece_curve(kv.degree(), std::move(*pieces[1])));
}

BSplineCurve3D reversed(const BSplineCurve3D& curve) {
    const KnotVector& kv = curve.knot_vector();
    const std::size_t n = curve.pole_count();
    std::vector<Point3D> poles(n);
    std::optional<std::vector<double>> weights;
    if (curve.is_rational()) weights.emplace(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t i = editing::reversed_pole_index(kv, j);
        poles[j] = curve.poles()[i];
        if (weights) (*weights)[j] = (*curve.weights())[i];
    }
    return BSplineCurve3D::from_parts(editing::reversed_knots(kv), std::move(poles), std::move(weights));
}

}  // namespace tavrilon
