#pragma once
// Fast repeated evaluation of one curve argument: a span cache over the
// B-spline core. A B-spline is evaluated on the Bezier form of its spans (kept
// in the curve's span tree, or converted on demand for a large curve),
// remembering the span last used; the parameter wrap, the span search, the de
// Casteljau steps and the quotient rule are the core's (bspline/). Other
// curves are evaluated directly. Values agree with the curve's own evaluation
// to rounding, at the period end and for NaN too.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "curves/bspline/span_tree.hpp"
#include "curves/curve_arg.hpp"
#include "math/leaving_side.hpp"
#include "math/newton_step.hpp"
#include "math/one_sided_minimum.hpp"

namespace tavrilon {

class CurveEvaluator {
public:
    // Keeps a reference to `curve`, which must outlive the evaluator.
    explicit CurveEvaluator(const CurveArg& curve);

    const CurveArg& curve() const noexcept { return curve_; }
    // The largest coordinate of the terms the curve's points are summed from
    // (a centre, an origin or an apex with the radii or the focal length, a
    // B-spline's poles), which bounds their rounding where a point lies
    // nearer the origin than they do; 0 where unknown.
    double reach() const noexcept { return spans_.reach; }

    Point3D point(double t) const;
    // The points at many parameters, their coordinates written into xs, ys
    // and zs[0 .. ts.size()) (rows, so that callers' distance loops run on
    // whole registers); each as point() gives it, fastest when the
    // parameters ascend.
    void points(std::span<const double> ts, double* xs, double* ys, double* zs) const;
    // Point and first derivative (`second` is zero).
    CurveJet point_tangent(double t) const;
    // Point, first and second derivatives.
    CurveJet jet(double t) const;
    // Whether the curve may stand still at the parameter evaluated last, its
    // speed there `speed`: at most what doubles resolve over the span holding
    // it (leaving_side.hpp). Only a B-spline can.
    bool stands_still(double speed) const noexcept { return !(speed > still_); }
    // The derivatives with which the curve leaves t along `into` (−1 below,
    // +1 above), where it starts to move on that side (leaving_side.hpp),
    // within `bounds` (none: the domain, or one period); nothing where it
    // stands still up to there.
    std::optional<SideDerivatives> leaving(double t, double into, const std::optional<Bounds1D>& bounds) const;
    // Whether t is a break of the spans with a span on each side: a knot
    // inside the domain, or a periodic curve's seam (curve_sides.hpp). Only a
    // B-spline has breaks; strictly inside the cached span is none (in line:
    // the minimum tests ask it at every point they judge).
    bool at_break(double t) const {
        if (lo_ < t && t < hi_) return false;
        return on_spans() && break_at(t);
    }

private:
    // Whether the curve is evaluated on its spans (a B-spline), else by its
    // own evaluation.
    bool on_spans() const noexcept { return tree_ != nullptr || light_ != nullptr; }
    // Brings t into the domain and onto the cached span (found afresh when t
    // is not on it); gives t's place in the span, 0 to 1.
    double locate(double t) const;
    // The span holding t (already wrapped on a periodic curve), found by the
    // core's search, which clamps t to the domain, and made the cached one.
    void find_span(double& t) const;
    // at_break off the cached span.
    bool break_at(double t) const;
    template <unsigned Order>
    CurveJet evaluate(double t) const;
    template <class Degree>
    void points_of(Degree degree, std::span<const double> ts, double* xs, double* ys, double* zs) const;

    const CurveArg& curve_;
    // A B-spline with a span tree: the tree's breaks (the flat knots of a
    // degree-0 spline over the same spans) and Bezier points.
    const SpanTree* tree_ = nullptr;
    // A large B-spline: no span tree, the cached span converted on demand.
    const BSplineCurve3D* light_ = nullptr;
    std::size_t degree_ = 0;
    bool rational_ = false;
    // The domain, whether it is periodic, the reach and the most spans a
    // walk from break to break visits.
    PieceDomain spans_{0.0, 0.0, false, 0.0, 0};
    // The speed below which a span of unit width stands still.
    double still_reach_ = 0.0;

    // The cached span: its knots, whether it is the last (closed at hi_), its
    // inverse width and its Bezier points. Nothing is cached before the
    // first evaluation (lo_ > hi_).
    mutable double lo_ = 1.0;
    mutable double hi_ = 0.0;
    mutable bool last_ = false;
    mutable double inverse_width_ = 0.0;
    // The speed below which the cached span stands still (0 off a B-spline).
    mutable double still_ = 0.0;
    mutable const HomogeneousPoint* net_ = nullptr;
    mutable std::array<HomogeneousPoint, 26> light_net_;  // written before it is read
};

}  // namespace tavrilon
