#pragma once
// BSplineCurve3D: a rational or non-rational B-spline curve in space, open
// (clamped or unclamped) or periodic. Evaluation clamps parameters to the
// domain of an open curve and wraps them into the period of a periodic one.
//
// The span tree used by projection and extrema is built on first need and kept;
// a copy carries it only when it is already built.
//
// Knots, poles and weights live in one ShapeBlock (one allocation per curve);
// the knot vector and the accessors view it. A copy copies the block and
// points its views at the copy; a move hands the block over unchanged.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "bspline/basis.hpp"
#include "bspline/bspline_errors.hpp"
#include "bspline/homogeneous.hpp"
#include "bspline/knot_vector.hpp"
#include "bspline/shape_block.hpp"
#include "curves/bspline/span_tree.hpp"
#include "math/lazy.hpp"
#include "values/point.hpp"
#include "values/projection.hpp"
#include "values/tolerance.hpp"
#include "values/transform.hpp"
#include "values/vector.hpp"

namespace tavrilon {

class BSplineCurve3D {
public:
    // Validated construction: weights (when given) are checked first (count,
    // then sign), then the knot vector. Non-finite poles and weights are
    // accepted. A weight list, even of ones, makes the curve rational.
    static std::expected<BSplineCurve3D, BSplineConstructionError> make(std::size_t degree, std::vector<Point3D> poles,
                                                                        std::vector<double> knots,
                                                                        std::vector<std::uint32_t> multiplicities,
                                                                        bool periodic);
    static std::expected<BSplineCurve3D, BSplineConstructionError> make(std::size_t degree, std::vector<Point3D> poles,
                                                                        std::optional<std::vector<double>> weights,
                                                                        std::vector<double> knots,
                                                                        std::vector<std::uint32_t> multiplicities,
                                                                        bool periodic);
    static std::expected<BSplineCurve3D, BSplineConstructionError> make(std::size_t degree, std::vector<Point3D> poles,
                                                                        std::vector<double> weights,
                                                                        std::vector<double> knots,
                                                                        std::vector<std::uint32_t> multiplicities,
                                                                        bool periodic) {
        return make(degree, std::move(poles), std::optional<std::vector<double>>(std::move(weights)), std::move(knots),
                    std::move(multiplicities), periodic);
    }
    // Takes over a knot vector and poles (and weights) that agree with it; a
    // count that does not match throws InternalFailure.
    static BSplineCurve3D from_parts(const KnotVector& knots, std::span<const Point3D> poles,
                                     std::optional<std::span<const double>> weights);
    static BSplineCurve3D from_parts(const KnotVector& knots, const std::vector<Point3D>& poles,
                                     const std::optional<std::vector<double>>& weights) {
        return from_parts(knots, std::span<const Point3D>(poles),
                          weights ? std::optional<std::span<const double>>(*weights) : std::nullopt);
    }
    // Takes over a block whose flat knots, poles and weights an edit has
    // written: an open or periodic vector of this degree (a pole count that
    // does not match the knots throws InternalFailure).
    static BSplineCurve3D from_block(std::size_t degree, ShapeBlock block, bool periodic);
    // The same for a block whose flat knots are those of `like` (its degree,
    // periodicity and distinct-knot cache are taken over); a pole or knot
    // count that does not match throws InternalFailure.
    static BSplineCurve3D from_block(ShapeBlock block, const KnotVector& like);

    BSplineCurve3D(const BSplineCurve3D& other);
    BSplineCurve3D(BSplineCurve3D&&) noexcept = default;
    BSplineCurve3D& operator=(const BSplineCurve3D& other);
    BSplineCurve3D& operator=(BSplineCurve3D&&) noexcept = default;
    ~BSplineCurve3D() = default;

    const KnotVector& knot_vector() const noexcept { return basis_; }
    std::span<const Point3D> poles() const noexcept { return block_.poles(); }
    // The weights of a rational curve, nothing for a non-rational one.
    std::optional<std::span<const double>> weights() const noexcept {
        if (!block_.is_rational()) return std::nullopt;
        return block_.weights();
    }
    std::span<const double> knots() const { return basis_.knots(); }
    std::span<const std::uint32_t> multiplicities() const { return basis_.multiplicities(); }
    std::span<const double> flat_knots() const noexcept { return basis_.flat(); }
    std::size_t degree() const noexcept { return basis_.degree(); }
    std::size_t pole_count() const noexcept { return block_.poles().size(); }
    bool is_periodic() const noexcept { return basis_.is_periodic(); }
    bool is_rational() const noexcept { return block_.is_rational(); }
    // The parameter domain (start, end).
    Domain bounds() const noexcept { return basis_.domain(); }
    // The knot period of a periodic curve, nothing for an open one.
    std::optional<double> period() const noexcept { return basis_.period(); }

    Point3D eval_point(double u) const noexcept;
    // eval_point of each parameter, in order; ascending runs walk the spans
    // forward instead of searching each one.
    std::vector<Point3D> eval_points(std::span<const double> parameters) const;
    // The derivative of order 1 or 2; other orders throw InternalFailure.
    Vector3D eval_derivative(double u, std::uint32_t order) const;
    // eval_derivative of each parameter, in order; ascending runs walk the
    // spans forward instead of searching each one.
    std::vector<Vector3D> eval_derivatives(std::span<const double> parameters, std::uint32_t order) const;
    // Point and derivatives up to `highest_order` (1 or 2).
    CurveJet derivatives(double u, std::uint32_t highest_order) const;
    // The curve with every pole mapped by `transform`.
    BSplineCurve3D transformed(const Transform& transform) const;
    // Homogeneous Bezier control points of the span holding u.
    void span_bezier_points(std::span<HomogeneousPoint> out, double u) const;

    // The span tree, built on first access.
    const SpanTree& span_tree() const;
    bool has_span_tree() const noexcept { return span_tree_.has_value(); }
    // A nearest curve point: its parameter and distance (0 when within
    // tol.confusion). Periodic curves never report the domain end.
    CurveProjection project_point(Point3D point, const Tolerance& tol) const;
    std::vector<CurveProjection> project_points(std::span<const Point3D> points, const Tolerance& tol) const;
    bool contains(Point3D point, const Tolerance& tol) const;
    // Local minima of the distance to `point` (with both ends of an open
    // curve), ascending by distance; never empty.
    std::vector<CurveProjection> extrema(Point3D point, const Tolerance& tol) const;
    // The parameters where the distance from the line through `origin`
    // along the unit `direction` may have a local minimum: those of the
    // distance from `origin` to the curve projected along the line into the
    // plane through it, in span order and not merged. Each refined minimum
    // inside a span, each break where that distance falls on neither side
    // (the spans' polynomials tell; the caller judges it), the ends of an
    // open curve; points that are one on the curve may repeat. The origin is
    // best a point near the curve's foot on the line: the projected
    // coordinates are then of the curve's own size.
    std::vector<double> extremum_candidates(Point3D origin, Vector3D direction) const;
    // Arc length over the whole domain, integrated to within `max_error`.
    double length(double max_error) const;

    // Equal knot vectors, poles and weights; span trees are not compared.
    friend bool operator==(const BSplineCurve3D& a, const BSplineCurve3D& b) noexcept;

private:
    // The block with the knot vector `like` (its distinct-knot cache too)
    // viewing the block's knots, which equal like's.
    BSplineCurve3D(ShapeBlock block, const KnotVector& like)
        : block_(std::move(block)), basis_(like.viewing(block_.knots())) {}
    BSplineCurve3D(ShapeBlock block, std::size_t degree, bool periodic)
        : block_(std::move(block)), basis_(KnotVector::viewing(degree, block_.knots(), periodic)) {}

    std::span<const double> weight_span() const noexcept { return block_.weights(); }
    const double* weight_data() const noexcept { return block_.is_rational() ? block_.weights().data() : nullptr; }
    // The point at u (already clamped or wrapped) on the span with first knot
    // index `span`.
    Point3D eval_on_span(std::size_t span, double u) const noexcept;

    // Declared before basis_, which views its knots.
    ShapeBlock block_;
    KnotVector basis_;
    Lazy<SpanTree> span_tree_;
};

// Point and derivatives at u with buffers of N entries (8 for degree 7 or
// less, 26 above) and highest order 1 or 2. `weights` is empty for a curve
// without weights.
template <std::size_t N, unsigned Order>
CurveJet derivatives_sized(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                           double u);

// Speed |dC/dt| at t of the rational Bezier piece with these homogeneous
// control points (at most 26).
double bezier_speed(std::span<const HomogeneousPoint> points, double t);

}  // namespace tavrilon
