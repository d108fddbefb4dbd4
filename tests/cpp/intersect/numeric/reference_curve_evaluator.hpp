#pragma once
// Test-only reference: the numeric intersection's curve evaluator as it was
// before it became a span cache over the B-spline core (bspline/), kept
// verbatim so that the new one is compared with it case by case. Its own
// parameter wrap (fmod, the period end going to the start, NaN passing
// through), span search (std::upper_bound on the breaks or flat knots), de
// Casteljau ((1 - x)·a + x·b, the cubic unrolled), power-basis cubic for
// points() and quotient rule (dividing by w, a weight of exactly 1 skipped).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "curves/bspline/span_tree.hpp"
#include "intersect/numeric/curve_jet.hpp"
#include "intersect/numeric/bezier_spans.hpp"

namespace tavrilon::itest {

// The division by the weight of the old evaluator (per_weight.hpp).
constexpr Vector3D per_weight(double x, double y, double z, double w) noexcept {
    if (w == 1.0) return {x, y, z};
    return {x / w, y / w, z / w};
}

constexpr Point3D cartesian_of(const HomogeneousPoint& h) noexcept {
    const Vector3D c = per_weight(h[0], h[1], h[2], h[3]);
    return {c.x, c.y, c.z};
}

class ReferenceCurveEvaluator {
public:
    // Keeps a reference to `curve`, which must outlive the evaluator.
    explicit ReferenceCurveEvaluator(const CurveArg& curve);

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
    using H = HomogeneousPoint;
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

namespace reference_detail {

using H = HomogeneousPoint;

constexpr H lerp(const H& a, const H& b, double x) noexcept {
    const double y = 1.0 - x;
    return {y * a[0] + x * b[0], y * a[1] + x * b[1], y * a[2] + x * b[2], y * a[3] + x * b[3]};
}
constexpr H difference(const H& a, const H& b, double scale) noexcept {
    return {(a[0] - b[0]) * scale, (a[1] - b[1]) * scale, (a[2] - b[2]) * scale, (a[3] - b[3]) * scale};
}

}  // namespace reference_detail

inline ReferenceCurveEvaluator::ReferenceCurveEvaluator(const CurveArg& curve) : curve_(curve) {
    const BSplineCurve3D* spline = curve.curve().get_if<BSplineCurve3D>();
    // A very large curve is evaluated directly: its span tree would cost more
    // than the search that uses it.
    if (spline == nullptr) return;
    if (large_spline(*spline)) {
        if (spline->degree() + 1 <= PIECE_CAPACITY) light_ = spline;
        degree_ = spline->degree();
        const auto [lo, hi] = spline->bounds();
        start_ = lo;
        end_ = hi;
        return;
    }
    tree_ = &spline->span_tree();
    inverse_width_ = 1.0 / (tree_->breaks[1] - tree_->breaks[0]);
    degree_ = spline->degree();
    periodic_ = spline->is_periodic();
    const auto [lo, hi] = spline->bounds();
    start_ = lo;
    end_ = hi;
}

inline void ReferenceCurveEvaluator::locate(double t, double& local, double& inverse_width) const {
    const std::vector<double>& breaks = tree_->breaks;
    if (periodic_) {
        const double period = end_ - start_;
        double r = std::fmod(t - start_, period);
        if (r < 0.0) r += period;
        t = start_ + r;
    }
    if (t < start_) t = start_;
    if (t > end_) t = end_;
    const std::size_t spans = breaks.size() - 1;
    std::size_t k = span_;
    if (!(breaks[k] <= t && (t < breaks[k + 1] || (k + 1 == spans && t <= breaks[k + 1])))) {
        k = static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), t) - breaks.begin());
        k = k == 0 ? 0 : k - 1;
        if (k >= spans) k = spans - 1;
        span_ = k;
        inverse_width_ = 1.0 / (breaks[k + 1] - breaks[k]);
    }
    inverse_width = inverse_width_;
    local = (t - breaks[k]) * inverse_width;
}

namespace reference_detail {

// De Casteljau on the p + 1 points of `net` at x down to the value and the
// first two derivatives (per unit of x); N is the working size.
template <std::size_t N>
inline void bezier_derivatives(std::span<const H> net, std::size_t p, double x, int order, H& value, H& first, H& second) {
    std::array<H, N> work;
    for (std::size_t i = 0; i <= p; ++i) work[i] = net[i];
    const std::size_t keep = p >= 2 ? 3 : 2;
    for (std::size_t level = p + 1; level > keep; --level) {
        for (std::size_t i = 0; i + 1 < level; ++i) work[i] = lerp(work[i], work[i + 1], x);
    }
    const double dp = static_cast<double>(p);
    if (keep == 3) {
        if (order >= 2) {
            const H d1 = difference(work[1], work[0], 1.0);
            const H d2 = difference(work[2], work[1], 1.0);
            second = difference(d2, d1, dp * (dp - 1.0));
        }
        work[0] = lerp(work[0], work[1], x);
        work[1] = lerp(work[1], work[2], x);
    }
    if (order >= 1) first = difference(work[1], work[0], dp);
    value = lerp(work[0], work[1], x);
}

// The same for a cubic, unrolled.
inline void cubic_derivatives(std::span<const H> net, double x, int order, H& value, H& first, H& second) {
    const H a = lerp(net[0], net[1], x);
    const H b = lerp(net[1], net[2], x);
    const H c = lerp(net[2], net[3], x);
    if (order >= 2) second = difference(difference(c, b, 1.0), difference(b, a, 1.0), 6.0);
    const H d = lerp(a, b, x);
    const H e = lerp(b, c, x);
    if (order >= 1) first = difference(e, d, 3.0);
    value = lerp(d, e, x);
}

}  // namespace reference_detail

inline void ReferenceCurveEvaluator::light_locate(double t, double& local, double& inverse_width) const {
    const KnotVector& kv = light_->knot_vector();
    const std::span<const double> flat = kv.flat();
    if (t < start_) t = start_;
    if (t > end_) t = end_;
    const std::size_t p = degree_;
    const std::size_t last = kv.pole_count() - 1;
    std::size_t s = light_start_;
    if (!(s <= last && flat[s] <= t && (t < flat[s + 1] || (s == last && t <= flat[s + 1])))) {
        s = static_cast<std::size_t>(std::upper_bound(flat.begin(), flat.end(), t) - flat.begin());
        s = s == 0 ? 0 : s - 1;
        s = std::clamp(s, p, last);
        light_start_ = s;
        light_span_bezier(kv, light_->poles(),
                          light_->weights() ? std::span<const double>(*light_->weights()) : std::span<const double>(),
                          s, light_net_.data());
    }
    inverse_width = 1.0 / (flat[s + 1] - flat[s]);
    local = (t - flat[s]) * inverse_width;
}

inline ReferenceCurveEvaluator::Homogeneous ReferenceCurveEvaluator::homogeneous(double t, int order) const {
    double x = 0.0;
    double inv = 0.0;
    std::span<const H> net;
    if (light_ != nullptr) {
        light_locate(t, x, inv);
        net = std::span<const H>(light_net_.data(), degree_ + 1);
    } else {
        locate(t, x, inv);
        net = tree_->span_bezier(span_, degree_);
    }
    Homogeneous out{};
    switch (degree_) {
        case 1: reference_detail::bezier_derivatives<2>(net, 1, x, order, out.value, out.first, out.second); break;
        case 2: reference_detail::bezier_derivatives<3>(net, 2, x, order, out.value, out.first, out.second); break;
        case 3: reference_detail::cubic_derivatives(net, x, order, out.value, out.first, out.second); break;
        default:
            if (degree_ < 8) {
                reference_detail::bezier_derivatives<8>(net, degree_, x, order, out.value, out.first, out.second);
            } else {
                reference_detail::bezier_derivatives<26>(net, degree_, x, order, out.value, out.first, out.second);
            }
    }
    if (order >= 1) {
        for (double& c : out.first) c *= inv;
    }
    if (order >= 2) {
        const double inv2 = inv * inv;
        for (double& c : out.second) c *= inv2;
    }
    return out;
}

inline Point3D ReferenceCurveEvaluator::point(double t) const {
    if (tree_ == nullptr && light_ == nullptr) return curve_.eval_point(t);
    return cartesian_of(homogeneous(t, 0).value);
}

inline void ReferenceCurveEvaluator::points(std::span<const double> ts, double* xs, double* ys, double* zs) const {
    const auto put = [&](std::size_t i, Point3D p) {
        xs[i] = p.x;
        ys[i] = p.y;
        zs[i] = p.z;
    };
    if (tree_ == nullptr || degree_ != 3) {
        for (std::size_t i = 0; i < ts.size(); ++i) put(i, point(ts[i]));
        return;
    }
    // Per span, the cubic in powers of the local parameter. A parameter in
    // the span of the one before needs no search (locate's first test, with
    // its clamping and wrapping left out when they change nothing).
    const std::vector<double>& breaks = tree_->breaks;
    const std::size_t spans = breaks.size() - 1;
    std::size_t span = spans;
    double lo = 0.0;
    double hi = 0.0;
    double inv = 0.0;
    std::array<H, 4> c{};
    for (std::size_t i = 0; i < ts.size(); ++i) {
        const double t = ts[i];
        double x = 0.0;
        if (span < spans && lo <= t && (t < hi || (span + 1 == spans && t <= hi)) && !periodic_) {
            x = (t - lo) * inv;
        } else {
            locate(t, x, inv);
            if (span_ != span) {
                span = span_;
                lo = breaks[span];
                hi = breaks[span + 1];
                const std::span<const H> b = tree_->span_bezier(span, 3);
                for (std::size_t k = 0; k < 4; ++k) {
                    c[0][k] = b[0][k];
                    c[1][k] = 3.0 * (b[1][k] - b[0][k]);
                    c[2][k] = 3.0 * ((b[0][k] - 2.0 * b[1][k]) + b[2][k]);
                    c[3][k] = ((b[3][k] - 3.0 * b[2][k]) + 3.0 * b[1][k]) - b[0][k];
                }
            }
        }
        H v;
        for (std::size_t k = 0; k < 4; ++k) v[k] = c[0][k] + x * (c[1][k] + x * (c[2][k] + x * c[3][k]));
        put(i, cartesian_of(v));
    }
}

inline CurveJet ReferenceCurveEvaluator::point_tangent(double t) const {
    if (tree_ == nullptr && light_ == nullptr) return curve_point_tangent(curve_, t);
    const Homogeneous h = homogeneous(t, 1);
    const double w = h.value[3];
    const Point3D c = cartesian_of(h.value);
    const double w1 = h.first[3];
    const Vector3D d1 = per_weight(h.first[0] - w1 * c.x, h.first[1] - w1 * c.y, h.first[2] - w1 * c.z, w);
    return {c, d1, Vector3D{}};
}

inline CurveJet ReferenceCurveEvaluator::jet(double t) const {
    if (tree_ == nullptr && light_ == nullptr) return curve_jet(curve_, t);
    const Homogeneous h = homogeneous(t, 2);
    const double w = h.value[3];
    const Point3D c = cartesian_of(h.value);
    const double w1 = h.first[3];
    const double w2 = h.second[3];
    const Vector3D d1 = per_weight(h.first[0] - w1 * c.x, h.first[1] - w1 * c.y, h.first[2] - w1 * c.z, w);
    const Vector3D d2 = per_weight(h.second[0] - 2.0 * w1 * d1.x - w2 * c.x, h.second[1] - 2.0 * w1 * d1.y - w2 * c.y,
                                   h.second[2] - 2.0 * w1 * d1.z - w2 * c.z, w);
    return {c, d1, d2};
}


// The pieces' own forms before they used the core: the point and tangent of
// span_meeting.cpp (de Casteljau by (1 - x)·a + x·b, then the division by
// the weight) and the halving of bezier_spans.cpp (the same steps at 0.5).
inline void reference_piece_point_tangent(const BezierPiece& p, double x, Point3D& point, Vector3D& tangent) noexcept {
    const std::size_t n = p.degree;
    std::array<HomogeneousPoint, PIECE_CAPACITY> w;
    for (std::size_t i = 0; i <= n; ++i) w[i] = p.h[i];
    const double y = 1.0 - x;
    for (std::size_t level = n + 1; level > 2; --level) {
        for (std::size_t i = 0; i + 1 < level; ++i) {
            for (int k = 0; k < 4; ++k) w[i][k] = y * w[i][k] + x * w[i + 1][k];
        }
    }
    HomogeneousPoint v;
    HomogeneousPoint d;
    for (int k = 0; k < 4; ++k) {
        v[k] = y * w[0][k] + x * w[1][k];
        d[k] = static_cast<double>(n) * (w[1][k] - w[0][k]);
    }
    point = cartesian_of(v);
    tangent = per_weight(d[0] - d[3] * point.x, d[1] - d[3] * point.y, d[2] - d[3] * point.z, v[3]);
}

inline void reference_halve(const BezierPiece& piece, BezierPiece& low, BezierPiece& high) noexcept {
    const std::size_t n = piece.degree;
    std::array<HomogeneousPoint, PIECE_CAPACITY> w;
    std::copy(piece.h.begin(), piece.h.begin() + static_cast<std::ptrdiff_t>(n + 1), w.begin());
    low.degree = high.degree = n;
    low.lo = piece.lo;
    high.hi = piece.hi;
    const double mid = piece.lo + 0.5 * (piece.hi - piece.lo);
    low.hi = mid;
    high.lo = mid;
    low.h[0] = w[0];
    high.h[n] = w[n];
    for (std::size_t level = 1; level <= n; ++level) {
        for (std::size_t i = 0; i + level <= n; ++i) w[i] = reference_detail::lerp(w[i], w[i + 1], 0.5);
        low.h[level] = w[0];
        high.h[n - level] = w[n - level];
    }
}

}  // namespace tavrilon::itest
