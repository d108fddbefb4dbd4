/*
 * Edits the knots and degree of a 3D B-spline curve by handing its knot vector, poles and weights
 * to the shared editing routines with the curve pole layout, then building a new curve from what
 * they return. The input curve is left untouched, and an empty insertion or a removal that yields
 * no result gives back a copy of it. The single-knot forms repeat one value in a fixed array and
 * go through the forms that take a list, so both share the same checks and errors.
 */
#include "curves/bspline_editing.hpp"

#include <algorithm>
#include <array>

#include "bspline/editing/elevation.hpp"
#include "bspline/editing/insertion.hpp"
#include "bspline/editing/removal.hpp"
#include "internal_failure.hpp"

namespace tavrilon {

namespace {

using editing::EditResult;

BSplineCurve3D wrap(EditResult r) {
    return BSplineCurve3D::from_parts(std::move(r.knots), std::move(r.poles.poles), std::move(r.poles.weights));
}

BSplineCurve3D copy_of(const BSplineCurve3D& c) {
    return BSplineCurve3D::from_parts(c.knot_vector(), std::vector<Point3D>(c.poles().begin(), c.poles().end()),
                                      c.weights());
}

}  // namespace

std::expected<BSplineCurve3D, KnotInsertionError> refine_knots(const BSplineCurve3D& curve,
                                                               std::span<const double> knots) {
    if (knots.empty()) return copy_of(curve);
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
    // A count above MAX_KNOT_COPIES is cut to the array size without an error, so a huge times
    // acts like a request for exactly that many copies.
    const std::size_t c = std::min<std::size_t>(times, copies.size());
    return refine_knots(curve, std::span<const double>(copies.data(), c));
}

std::expected<std::pair<BSplineCurve3D, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineCurve3D& curve,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation) {
    // Bad input becomes an error here, before the edit starts. After this check an empty result
    // from editing::remove_knots is not a failure: it turns into an unchanged copy with a count of
    // 0.
    if (auto e = editing::check_removal(curve.knot_vector(), knots, max_deviation)) return std::unexpected(*e);
    auto r = editing::remove_knots(curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                                   PoleLayout::curve(), knots, max_deviation);
    if (!r) return std::pair<BSplineCurve3D, std::uint64_t>(copy_of(curve), 0);
    return std::pair<BSplineCurve3D, std::uint64_t>(wrap(std::move(r->edited)), r->count);
}

std::expected<std::pair<BSplineCurve3D, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineCurve3D& curve,
                                                                                      double u, std::uint32_t times,
                                                                                      double max_deviation) {
    // Zero copies make an empty span, which carries no u to examine. Checking a one-element list
    // here still reports an unacceptable u or max_deviation before the empty removal goes ahead.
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
    // Comparing amount with the room left, instead of adding it to the degree, keeps a huge 64-bit
    // amount from wrapping round. With the limit at 25, a cubic accepts at most 22.
    if (amount > MAX_BSPLINE_DEGREE - curve.degree()) return std::unexpected(DegreeElevationError::DegreeTooHigh);
    const editing::Elevation elevation{static_cast<std::size_t>(amount)};
    auto r = editing::edit(elevation, curve.knot_vector(), curve.poles(), editing::weight_span(curve.weights()),
                           PoleLayout::curve());
    if (!r) return std::unexpected(r.error());
    return wrap(std::move(*r));
}

}  // namespace tavrilon
