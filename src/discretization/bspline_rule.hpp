#pragma once
// Adaptive discretization of B-spline curves: every knot span that meets the
// range becomes a Bezier piece cut to the range, and each piece is halved while
// halving saves segments. Each final piece is one run of equal steps.

#include <cstddef>
#include <cstdint>
#include <span>

#include "curves/bspline/bspline_curve.hpp"
#include "discretization/bezier_bounds.hpp"
#include "discretization/collect.hpp"
#include "discretization/criteria.hpp"

namespace tavrilon::discretization {

// Emits the runs of the curve over [first, last] in increasing order: the spans
// that meet the range (a periodic curve unrolled over as many periods as the
// range touches), each cut into the leaves of its piece. A span meeting the
// range only in a sliver of 1e-12 of its size at one end is left out unless
// nothing else would remain.
void for_each_run(const BSplineCurve3D& curve, const DiscretizationCriteria& criteria, std::uint64_t minimum,
                  RunCollector<Point3D>& sink, double first, double last);

// Emits the leaves of one piece, halving it while that saves more than 15 % of
// its segments (to depth 30), or unconditionally to depth 8 while it has no
// turning bound under an angle bound. A half's turning bound is the smaller of
// its own and half its parent's, so the halves of a bounded piece are bounded.
// `rational` picks the kernels that read the weights.
void visit_leaves(const Bezier& piece, bool rational, const SegmentBounds& bounds, const Context& context,
                  unsigned depth, std::uint64_t minimum, RunCollector<Point3D>& sink);

}  // namespace tavrilon::discretization
