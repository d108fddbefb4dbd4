#pragma once
// Editing operations of BSplineCurve3D: knot insertion and refinement, knot
// removal within a deviation bound, degree elevation, Bezier pieces,
// extraction, splitting and reversal. Each validates its arguments, runs the
// row kernel of bspline/editing on the curve as one row and wraps the result
// into a new curve (whose span tree is built again on first need). None
// changes its argument.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "bspline/bspline_errors.hpp"
#include "curves/bspline/bspline_curve.hpp"

namespace tavrilon {

// u inserted min(times, 26) times; times 0 returns a copy without looking at u.
std::expected<BSplineCurve3D, KnotInsertionError> insert_knot(const BSplineCurve3D& curve, double u,
                                                              std::uint32_t times);
// Each listed value (non-decreasing) inserted once; an empty list gives a copy.
std::expected<BSplineCurve3D, KnotInsertionError> refine_knots(const BSplineCurve3D& curve,
                                                               std::span<const double> knots);
// Up to min(times, 26) copies of u removed while the shape stays within
// max_deviation; times 0 only validates. The count of copies removed.
std::expected<std::pair<BSplineCurve3D, std::uint32_t>, KnotRemovalError> remove_knot(const BSplineCurve3D& curve,
                                                                                      double u, std::uint32_t times,
                                                                                      double max_deviation);
// Each listed value removed at most once, in order.
std::expected<std::pair<BSplineCurve3D, std::uint64_t>, KnotRemovalError> remove_knots(const BSplineCurve3D& curve,
                                                                                       std::span<const double> knots,
                                                                                       double max_deviation);
// The same shape with the degree raised by amount (at most 25 in all).
std::expected<BSplineCurve3D, DegreeElevationError> elevate_degree(const BSplineCurve3D& curve, std::uint64_t amount);
// One clamped Bezier curve per span of the domain (one period when periodic).
std::vector<BSplineCurve3D> to_bezier_pieces(const BSplineCurve3D& curve);
// The clamped, non-periodic piece over [first, last]; on a periodic curve the
// range may lie anywhere, up to one period long.
std::expected<BSplineCurve3D, BSplineSplitError> extract(const BSplineCurve3D& curve, double first, double last);
// The two clamped halves over [a, u] and [u, b].
std::expected<std::pair<BSplineCurve3D, BSplineCurve3D>, BSplineSplitError> split_at(const BSplineCurve3D& curve,
                                                                                     double u);
// The curve traced the other way: its point at a + b - u is this one's at u.
BSplineCurve3D reversed(const BSplineCurve3D& curve);

}  // namespace tavrilon
