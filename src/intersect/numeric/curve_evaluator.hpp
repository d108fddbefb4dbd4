#pragma once
// Fast repeated evaluation of one curve argument: a B-spline is evaluated on
// the Bézier form of its spans (kept in the curve's span tree), remembering the
// span last used; other curves are evaluated directly. Values agree with the
// curve's own evaluation to rounding.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "curves/bspline/span_tree.hpp"
#include "intersect/numeric/curve_jet.hpp"

namespace tavrilon {

class CurveEvaluator {
public:
    // Keeps a reference to `curve`, which must outlive the evaluator.
    explicit CurveEvaluator(const CurveArg& curve);

    const CurveArg& curve() const noexcept { return curve_; }

    Point3D point(double t) const;
    // The points at many parameters, their coordinates written into xs, ys
    // and zs[0 .. ts.size()) (rows, so that callers' distance loops run on
    // whole registers); fastest when the parameters ascend.
    void points(std::span<const double> ts, double* xs, double* ys, double* zs) const;
    // Point and first derivative (`second` is zero).
    CurveJet point_tangent(double t) const;
    // Point, first and second derivatives.
    CurveJet jet(double t) const;

private:
    // The homogeneous value and its first two derivatives at t.
    struct Homogeneous {
        HomogeneousPoint value;
        HomogeneousPoint first;
        HomogeneousPoint second;
    };
    Homogeneous homogeneous(double t, int order) const;
    void locate(double t, double& local, double& inverse_width) const;

    // A large B-spline: the span of the flat knot index `light_start_`
    // converted on demand and kept.
    void light_locate(double t, double& local, double& inverse_width) const;

    const CurveArg& curve_;
    const SpanTree* tree_ = nullptr;
    const BSplineCurve3D* light_ = nullptr;
    mutable std::size_t light_start_ = static_cast<std::size_t>(-1);
    mutable std::array<HomogeneousPoint, 26> light_net_;  // written before it is read
    std::size_t degree_ = 0;
    bool periodic_ = false;
    double start_ = 0.0;
    double end_ = 0.0;
    mutable std::size_t span_ = 0;
    mutable double inverse_width_ = 0.0;  // of span_
};

}  // namespace tavrilon
