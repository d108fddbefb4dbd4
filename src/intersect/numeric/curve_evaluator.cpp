#include "intersect/numeric/curve_evaluator.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/homogeneous.hpp"
#include "bspline/periodic_wrap.hpp"
#include "bspline/rational_jet.hpp"
#include "bspline/span_search.hpp"
#include "intersect/numeric/curve_beziers.hpp"
#include "math/leaving_side.hpp"
#include "math/stationary_slack.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

using H = HomogeneousPoint;

// The point of a span's Bezier points at x and its derivatives up to Order
// (per unit of x), by de Casteljau's steps on their first K coordinates.
template <unsigned Order, std::size_t K>
TAVRILON_FORCE_INLINE std::array<std::array<double, K>, Order + 1> steps(const H* net, std::size_t degree, double x) {
    using Coordinates = std::array<double, K>;
    std::array<Coordinates, Order + 1> s;
    basis::with_degree<3>(degree, [&](auto d) {
        std::array<Coordinates, PIECE_SLOTS<decltype(d)>> q;
        const std::size_t p = d;
        TAVRILON_UNROLL(4)
        for (std::size_t i = 0; i <= p; ++i) {
            for (std::size_t c = 0; c < K; ++c) q[i][c] = net[i][c];
        }
        if constexpr (Order == 0) {
            s[0] = de_casteljau::value(q, d, x);
        } else if constexpr (Order == 1) {
            Coordinates unused;
            de_casteljau::jet(q, d, x, Order, s[0], s[1], unused);
        } else {
            de_casteljau::jet(q, d, x, Order, s[0], s[1], s[2]);
        }
    });
    return s;
}

// The largest coordinate of the terms an analytic curve's points are summed
// from: its centre, origin or apex, and its radii or focal length.
double analytic_reach(const Curve3D& c) noexcept {
    if (const Circle3D* x = c.get_if<Circle3D>()) return reach_of(x->center()) + x->radius();
    if (const Ellipse3D* x = c.get_if<Ellipse3D>()) return reach_of(x->center()) + x->major_radius();
    if (const Hyperbola3D* x = c.get_if<Hyperbola3D>()) {
        return reach_of(x->center()) + std::max(x->major_radius(), x->minor_radius());
    }
    if (const Parabola3D* x = c.get_if<Parabola3D>()) return reach_of(x->frame().origin) + std::abs(x->focal());
    if (const Line3D* x = c.get_if<Line3D>()) return reach_of(x->origin());
    return 0.0;
}

}  // namespace

CurveEvaluator::CurveEvaluator(const CurveArg& curve) : curve_(curve) {
    const BSplineCurve3D* spline = curve.curve().get_if<BSplineCurve3D>();
    if (spline == nullptr) {
        spans_.reach = analytic_reach(curve.curve());
        return;
    }
    degree_ = spline->degree();
    spans_.periodic = spline->is_periodic();
    rational_ = spline->weights().has_value();
    const auto [lo, hi] = spline->bounds();
    spans_.start = lo;
    spans_.end = hi;
    // A very large curve is evaluated without a span tree: the tree would
    // cost more than the search that uses it.
    if (large_spline(*spline)) {
        if (degree_ + 1 <= BEZIER_CAPACITY) light_ = spline;
        spans_.pieces = spline->knot_vector().flat().size();
    } else {
        tree_ = &spline->span_tree();
        spans_.reach = tree_->boxes.nodes()[0].box.largest_magnitude();
        spans_.pieces = tree_->breaks.size();
    }
    still_reach_ = still_speed(spans_.reach, 1.0);
}

void CurveEvaluator::find_span(double& t) const {
    if (tree_ != nullptr) {
        // The breaks are the flat knots of a degree-0 spline over the spans.
        const std::span<const double> breaks = tree_->breaks;
        const std::size_t k = basis::open_span(breaks, 0, t);
        lo_ = breaks[k];
        hi_ = breaks[k + 1];
        net_ = tree_->span_bezier(k, degree_).data();
    } else {
        const KnotVector& kv = light_->knot_vector();
        const std::span<const double> flat = kv.flat();
        const std::size_t s = basis::open_span(flat, degree_, t);
        lo_ = flat[s];
        hi_ = flat[s + 1];
        span_bezier_points(kv, light_->poles(),
                           light_->weights() ? std::span<const double>(*light_->weights()) : std::span<const double>(),
                           s, light_net_.data());
        net_ = light_net_.data();
    }
    // The last span is closed at the domain end.
    last_ = !(hi_ < spans_.end);
    inverse_width_ = 1.0 / (hi_ - lo_);
    still_ = still_reach_ * inverse_width_;
}

inline double CurveEvaluator::locate(double t) const {
    if (spans_.periodic) t = periodic_wrap(spans_.start, spans_.end, t);
    // Off the cached span (or outside the domain, or NaN): the search, which
    // also clamps t to the domain.
    if (!(lo_ <= t && (t < hi_ || (last_ && t <= hi_)))) find_span(t);
    return (t - lo_) * inverse_width_;
}

template <unsigned Order>
TAVRILON_FORCE_INLINE CurveJet CurveEvaluator::evaluate(double t) const {
    const double x = locate(t);
    // Without weights the steps need no weight coordinate: the same
    // operations on the other three.
    if (!rational_) {
        const std::array<std::array<double, 3>, Order + 1> s = steps<Order, 3>(net_, degree_, x);
        CurveJet j{};
        j.point = {s[0][0], s[0][1], s[0][2]};
        if constexpr (Order >= 1) {
            j.first = {s[1][0] * inverse_width_, s[1][1] * inverse_width_, s[1][2] * inverse_width_};
        }
        if constexpr (Order >= 2) {
            const double inv2 = inverse_width_ * inverse_width_;
            j.second = {s[2][0] * inv2, s[2][1] * inv2, s[2][2] * inv2};
        }
        return j;
    }
    HomogeneousSums<Order + 1> s = steps<Order, 4>(net_, degree_, x);
    // Per unit of t.
    if constexpr (Order >= 1) {
        for (double& c : s[1]) c *= inverse_width_;
    }
    if constexpr (Order >= 2) {
        const double inv2 = inverse_width_ * inverse_width_;
        for (double& c : s[2]) c *= inv2;
    }
    return quotient_rule<Order + 1>(s, true);
}

Point3D CurveEvaluator::point(double t) const {
    if (!on_spans()) return curve_.eval_point(t);
    return evaluate<0>(t).point;
}

template <class Degree>
void CurveEvaluator::points_of(Degree degree, std::span<const double> ts, double* xs, double* ys, double* zs) const {
    using platform::F64x2;
    using Lanes = std::array<F64x2, 4>;
    const std::size_t p = degree;
    // Two parameters at a time, one in each lane: each lane does exactly the
    // operations of point(), so the points are point()'s bit for bit.
    std::size_t i = 0;
    for (; i + 1 < ts.size(); i += 2) {
        const double x0 = locate(ts[i]);
        // Lane 0's points: in the span tree, or copied out of the storage
        // that locating the second parameter may convert another span into.
        std::array<H, PIECE_SLOTS<Degree>> kept;
        const H* first = net_;
        if (light_ != nullptr) {
            for (std::size_t k = 0; k <= p; ++k) kept[k] = net_[k];
            first = kept.data();
        }
        const double x1 = locate(ts[i + 1]);
        // One coordinate at a time, the two lanes side by side (the weight
        // only when there are weights).
        Lanes v;
        const F64x2 x{x0, x1};
        for (std::size_t c = 0; c < (rational_ ? 4 : 3); ++c) {
            std::array<std::array<F64x2, 1>, PIECE_SLOTS<Degree>> q;
            TAVRILON_UNROLL(4)
            for (std::size_t k = 0; k <= p; ++k) q[k][0] = F64x2{first[k][c], net_[k][c]};
            v[c] = de_casteljau::value(q, degree, x)[0];
        }
        if (rational_) {
            // The quotient rule's point, C = A·(1 / W), in lanes.
            const F64x2 r = 1.0 / v[3];
            for (std::size_t c = 0; c < 3; ++c) v[c] = rational_jet::point(v[c], r);
        }
        xs[i] = v[0][0];
        ys[i] = v[1][0];
        zs[i] = v[2][0];
        xs[i + 1] = v[0][1];
        ys[i + 1] = v[1][1];
        zs[i + 1] = v[2][1];
    }
    if (i < ts.size()) {
        const Point3D c = evaluate<0>(ts[i]).point;
        xs[i] = c.x;
        ys[i] = c.y;
        zs[i] = c.z;
    }
}

void CurveEvaluator::points(std::span<const double> ts, double* xs, double* ys, double* zs) const {
    if (!on_spans()) {
        for (std::size_t i = 0; i < ts.size(); ++i) {
            const Point3D c = curve_.eval_point(ts[i]);
            xs[i] = c.x;
            ys[i] = c.y;
            zs[i] = c.z;
        }
        return;
    }
    basis::with_degree<3>(degree_, [&](auto degree) { points_of(degree, ts, xs, ys, zs); });
}

CurveJet CurveEvaluator::point_tangent(double t) const {
    if (!on_spans()) return curve_.derivatives(t, 1);
    return evaluate<1>(t);
}

CurveJet CurveEvaluator::jet(double t) const {
    if (!on_spans()) return curve_.derivatives(t, 2);
    return evaluate<2>(t);
}

bool CurveEvaluator::break_at(double t) const {
    const double x = spans_.periodic ? periodic_wrap(spans_.start, spans_.end, t) : t;
    locate(x);
    return (x == lo_ && (x > spans_.start || spans_.periodic)) || (spans_.periodic && x == spans_.end);
}

std::optional<SideDerivatives> CurveEvaluator::leaving(double t, double into,
                                                       const std::optional<Bounds1D>& bounds) const {
    if (!on_spans()) {
        const CurveJet j = curve_.derivatives(t, 2);
        return side_derivatives(j.first, j.second);
    }
    // The evaluation keeps the period's end on the last span.
    return leaving_pieces(
        spans_.periodic ? periodic_wrap(spans_.start, spans_.end, t) : t, into, bounds, spans_,
        [&](double s) { return jet(s); }, [&] { return std::array<double, 2>{lo_, hi_}; },
        [&](double s) { return point_tangent(s).first; });
}

}  // namespace tavrilon
