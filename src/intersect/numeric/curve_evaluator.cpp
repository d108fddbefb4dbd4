#include "intersect/numeric/curve_evaluator.hpp"

#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/numeric/per_weight.hpp"

#include <algorithm>
#include <cmath>

namespace tavrilon {

namespace {

using H = HomogeneousPoint;

constexpr H lerp(const H& a, const H& b, double x) noexcept {
    const double y = 1.0 - x;
    return {y * a[0] + x * b[0], y * a[1] + x * b[1], y * a[2] + x * b[2], y * a[3] + x * b[3]};
}
constexpr H difference(const H& a, const H& b, double scale) noexcept {
    return {(a[0] - b[0]) * scale, (a[1] - b[1]) * scale, (a[2] - b[2]) * scale, (a[3] - b[3]) * scale};
}

}  // namespace

CurveEvaluator::CurveEvaluator(const CurveArg& curve) : curve_(curve) {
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

void CurveEvaluator::locate(double t, double& local, double& inverse_width) const {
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

namespace {

// De Casteljau on the p + 1 points of `net` at x down to the value and the
// first two derivatives (per unit of x); N is the working size.
template <std::size_t N>
void bezier_derivatives(std::span<const H> net, std::size_t p, double x, int order, H& value, H& first, H& second) {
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
void cubic_derivatives(std::span<const H> net, double x, int order, H& value, H& first, H& second) {
    const H a = lerp(net[0], net[1], x);
    const H b = lerp(net[1], net[2], x);
    const H c = lerp(net[2], net[3], x);
    if (order >= 2) second = difference(difference(c, b, 1.0), difference(b, a, 1.0), 6.0);
    const H d = lerp(a, b, x);
    const H e = lerp(b, c, x);
    if (order >= 1) first = difference(e, d, 3.0);
    value = lerp(d, e, x);
}

}  // namespace

void CurveEvaluator::light_locate(double t, double& local, double& inverse_width) const {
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

CurveEvaluator::Homogeneous CurveEvaluator::homogeneous(double t, int order) const {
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
        case 1: bezier_derivatives<2>(net, 1, x, order, out.value, out.first, out.second); break;
        case 2: bezier_derivatives<3>(net, 2, x, order, out.value, out.first, out.second); break;
        case 3: cubic_derivatives(net, x, order, out.value, out.first, out.second); break;
        default:
            if (degree_ < 8) {
                bezier_derivatives<8>(net, degree_, x, order, out.value, out.first, out.second);
            } else {
                bezier_derivatives<26>(net, degree_, x, order, out.value, out.first, out.second);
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

Point3D CurveEvaluator::point(double t) const {
    if (tree_ == nullptr && light_ == nullptr) return curve_.eval_point(t);
    return cartesian_of(homogeneous(t, 0).value);
}

void CurveEvaluator::points(std::span<const double> ts, double* xs, double* ys, double* zs) const {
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

CurveJet CurveEvaluator::point_tangent(double t) const {
    if (tree_ == nullptr && light_ == nullptr) return curve_point_tangent(curve_, t);
    const Homogeneous h = homogeneous(t, 1);
    const double w = h.value[3];
    const Point3D c = cartesian_of(h.value);
    const double w1 = h.first[3];
    const Vector3D d1 = per_weight(h.first[0] - w1 * c.x, h.first[1] - w1 * c.y, h.first[2] - w1 * c.z, w);
    return {c, d1, Vector3D{}};
}

CurveJet CurveEvaluator::jet(double t) const {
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

}  // namespace tavrilon
