#include "bspline/span_bezier.hpp"

#include <algorithm>
#include <cstdint>

#include "bspline/basis.hpp"
#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "bspline/extended_knots.hpp"

namespace tavrilon {

void Bezier::halve(Bezier& low, Bezier& high) const noexcept {
    const std::size_t n = degree;
    std::array<HomogeneousPoint, BEZIER_CAPACITY> w;
    std::copy(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n + 1), w.begin());
    low.degree = high.degree = n;
    low.lo = lo;
    high.hi = hi;
    const double mid = lo + 0.5 * (hi - lo);
    low.hi = mid;
    high.lo = mid;
    de_casteljau::split(w, n, 0.5, low.h, high.h);
}

Bezier Bezier::restricted(double a, double b) const noexcept {
    const std::size_t n = degree;
    Bezier out = *this;
    std::array<HomogeneousPoint, BEZIER_CAPACITY> dropped;  // the part cut off
    // Keep [x, 1] then [0, y'] of the rest.
    const double x = (a - lo) / (hi - lo);
    if (x > 0.0) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> w = out.h;
        de_casteljau::split(w, n, x, dropped, out.h);
    }
    const double y = (b - a) / (hi - a);
    if (y < 1.0) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> w = out.h;
        de_casteljau::split(w, n, y, out.h, dropped);
    }
    out.lo = a;
    out.hi = b;
    return out;
}

namespace {

using H = HomogeneousPoint;

// (1 − x)·p + x·q: one de Boor step.
template <class Point>
TAVRILON_FORCE_INLINE Point mix(const Point& p, const Point& q, double x) noexcept {
    const double y = 1.0 - x;
    Point r;
    for (std::size_t c = 0; c < r.size(); ++c) r[c] = y * p[c] + x * q[c];
    return r;
}

// The knots the de Boor levels of span s read: kn[x] = knot(s − p + 1 + x)
// for x < 2p, a periodic direction's extended beyond its period.
void span_knots(const KnotVector& knots, std::size_t s, std::size_t p, double* kn) noexcept {
    const std::span<const double> flat = knots.flat();
    if (!knots.is_periodic()) {
        const double* t = flat.data() + (s + 1 - p);
        for (std::size_t x = 0; x < 2 * p; ++x) kn[x] = t[x];
        return;
    }
    const ExtendedKnots ext{flat, true, static_cast<std::int64_t>(knots.pole_count()), flat.back() - flat.front()};
    const std::int64_t from = static_cast<std::int64_t>(s) - static_cast<std::int64_t>(p) + 1;
    for (std::size_t x = 0; x < 2 * p; ++x) kn[x] = ext(from + static_cast<std::int64_t>(x));
}

// The p + 1 poles acting on span s, homogeneous.
void span_poles(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights, std::size_t s,
                std::size_t p, H* out) noexcept {
    const std::size_t first = knots.first_pole(s);
    const std::size_t n = knots.pole_count();
    const bool periodic = knots.is_periodic();
    for (std::size_t j = 0; j <= p; ++j) {
        const std::size_t i = wrap_pole(first + j, n, periodic);
        const Point3D& q = poles[i];
        const double w = weights.empty() ? 1.0 : weights[i];
        out[j] = weights.empty() ? H{q.x, q.y, q.z, 1.0} : H{w * q.x, w * q.y, w * q.z, w};
    }
}

// The blossom of the span for degree D (0: `degree` at run time). The level
// r step on entry j mixes entries j − 1 and j by (x − kn[j − 1]) /
// (kn[j + p − r] − kn[j − 1]). The levels at the leading end are done once,
// each state kept (states[r]: after r levels, entries r .. p read later);
// point k continues from the state of its leading levels with the others.
template <std::size_t D, BlossomOrder O>
void blossom(std::size_t degree, const double* kn, const H* base, H* out, std::size_t count) noexcept {
    constexpr std::size_t CAP = D > 0 ? D + 1 : BEZIER_CAPACITY;
    constexpr bool low_first = O == BlossomOrder::low_end_first;
    const std::size_t p = D > 0 ? D : degree;
    count = std::min(count, p + 1);
    const double lead = low_first ? kn[p - 1] : kn[p];
    const double trail = low_first ? kn[p] : kn[p - 1];
    // Leading levels of point k: p − k from the low end, k from the high end.
    const auto leading = [&](std::size_t k) { return low_first ? p - k : k; };
    const std::size_t most = low_first ? p : count - 1;
    std::array<double, CAP * CAP> at_lead;
    std::array<double, CAP * CAP> at_trail;
    for (std::size_t r = 1; r <= p; ++r) {
        for (std::size_t j = r; j <= p; ++j) {
            const double lo = kn[j - 1];
            const double width = kn[j + p - r] - lo;
            at_lead[r * CAP + j] = (lead - lo) / width;
            at_trail[r * CAP + j] = (trail - lo) / width;
        }
    }
    std::array<std::array<H, CAP>, CAP> states;  // left unset
    std::copy(base, base + p + 1, states[0].begin());
    for (std::size_t r = 1; r <= most; ++r) {
        const double* alpha = at_lead.data() + r * CAP;
        for (std::size_t j = p; j >= r; --j) states[r][j] = mix(states[r - 1][j - 1], states[r - 1][j], alpha[j]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t from = leading(k);
        std::array<H, CAP> d;  // entries from .. p set
        for (std::size_t j = from; j <= p; ++j) d[j] = states[from][j];
        for (std::size_t r = from + 1; r <= p; ++r) {
            const double* alpha = at_trail.data() + r * CAP;
            for (std::size_t j = p; j >= r; --j) d[j] = mix(d[j - 1], d[j], alpha[j]);
        }
        out[k] = d[p];
    }
}

// Each degree's conversion is a function of its own, so that the dispatch
// below stays small and the arrays of one degree do not widen another's frame.
template <std::size_t D, BlossomOrder O>
TAVRILON_NOINLINE void convert(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                               std::size_t s, H* out, std::size_t count) noexcept {
    constexpr std::size_t CAP = D > 0 ? D + 1 : BEZIER_CAPACITY;
    const std::size_t p = D > 0 ? D : knots.degree();
    std::array<double, 2 * CAP> kn;
    std::array<H, CAP> base;
    span_knots(knots, s, p, kn.data());
    span_poles(knots, poles, weights, s, p, base.data());
    blossom<D, O>(p, kn.data(), base.data(), out, count);
}

// The cubic written out: the operations of blossom<3, O> in the same order.
// With x the leading end's ratios and y the trailing end's, the points from
// the leading end on take three x levels; two x levels then one y; one x
// level then two y; three y levels. From the low end (x at a) they are
// points 0 to 3, from the high end (x at b) points 3 to 0. Without weights
// the weight channel is left out and set to 1, which is what it comes to:
// every ratio lies in [0, 1], where (1 − x)·1 + x·1 rounds to 1, so every
// mix of weights 1 is 1. An open direction reads its knots and poles in place.
template <BlossomOrder O, bool Periodic, bool Rational, class Point>
TAVRILON_NOINLINE void cubic(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                             std::size_t s, H* out) noexcept {
    constexpr bool low_first = O == BlossomOrder::low_end_first;
    std::array<double, 6> extended;
    const double* kn = knots.flat().data() + (s - 2);
    if constexpr (Periodic) {
        span_knots(knots, s, 3, extended.data());
        kn = extended.data();
    }
    const std::size_t first = Periodic ? knots.first_pole(s) : s - 3;
    const std::size_t n = knots.pole_count();
    const double lead = low_first ? kn[2] : kn[3];
    const double trail = low_first ? kn[3] : kn[2];
    const auto pole = [&](std::size_t j) -> Point {
        const std::size_t i = Periodic ? wrap_pole(first + j, n, true) : first + j;
        const Point3D& q = poles[i];
        if constexpr (Rational) {
            const double w = weights[i];
            return {w * q.x, w * q.y, w * q.z, w};
        } else {
            return {q.x, q.y, q.z};
        }
    };
    // Point k counted from the leading end.
    const auto put = [out](std::size_t k, const Point& p) {
        H& h = out[low_first ? k : 3 - k];
        if constexpr (Rational) {
            h = p;
        } else {
            h = H{p[0], p[1], p[2], 1.0};
        }
    };
    const Point p0 = pole(0);
    const Point p1 = pole(1);
    const Point p2 = pole(2);
    const Point p3 = pole(3);
    const auto ratio = [&](double x, std::size_t r, std::size_t j) {
        const double lo = kn[j - 1];
        const double width = kn[j + 3 - r] - lo;
        return (x - lo) / width;
    };
    const double x11 = ratio(lead, 1, 1), x12 = ratio(lead, 1, 2), x13 = ratio(lead, 1, 3);
    const double x22 = ratio(lead, 2, 2), x23 = ratio(lead, 2, 3), x33 = ratio(lead, 3, 3);
    const double y11 = ratio(trail, 1, 1), y12 = ratio(trail, 1, 2), y13 = ratio(trail, 1, 3);
    const double y22 = ratio(trail, 2, 2), y23 = ratio(trail, 2, 3), y33 = ratio(trail, 3, 3);
    // Levels at the leading end.
    const Point x1_3 = mix(p2, p3, x13);
    const Point x1_2 = mix(p1, p2, x12);
    const Point x1_1 = mix(p0, p1, x11);
    const Point x2_3 = mix(x1_2, x1_3, x23);
    const Point x2_2 = mix(x1_1, x1_2, x22);
    put(0, mix(x2_2, x2_3, x33));
    put(1, mix(x2_2, x2_3, y33));
    // Two levels at the trailing end after one at the leading end.
    {
        const Point y2_3 = mix(x1_2, x1_3, y23);
        const Point y2_2 = mix(x1_1, x1_2, y22);
        put(2, mix(y2_2, y2_3, y33));
    }
    // Three levels at the trailing end.
    const Point y1_3 = mix(p2, p3, y13);
    const Point y1_2 = mix(p1, p2, y12);
    const Point y1_1 = mix(p0, p1, y11);
    const Point y2_3 = mix(y1_2, y1_3, y23);
    const Point y2_2 = mix(y1_1, y1_2, y22);
    put(3, mix(y2_2, y2_3, y33));
}

template <BlossomOrder O>
void cubic_by_kind(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                   std::size_t span, H* out) noexcept {
    const bool periodic = knots.is_periodic();
    if (weights.empty()) {
        if (periodic) {
            cubic<O, true, false, std::array<double, 3>>(knots, poles, weights, span, out);
        } else {
            cubic<O, false, false, std::array<double, 3>>(knots, poles, weights, span, out);
        }
    } else if (periodic) {
        cubic<O, true, true, H>(knots, poles, weights, span, out);
    } else {
        cubic<O, false, true, H>(knots, poles, weights, span, out);
    }
}

TAVRILON_NOINLINE void by_degree(const KnotVector& knots, std::span<const Point3D> poles,
                                 std::span<const double> weights, std::size_t span, H* out, BlossomOrder order,
                                 std::size_t count) noexcept {
    const std::size_t p = knots.degree();
    count = std::min(count, p + 1);
    if (p == 0 || p >= BEZIER_CAPACITY || count == 0) return;
    basis::with_degree<5>(p, [&](auto d) {
        constexpr std::size_t D = basis::fixed_count<decltype(d)>;
        if (order == BlossomOrder::low_end_first) {
            convert<D, BlossomOrder::low_end_first>(knots, poles, weights, span, out, count);
        } else {
            convert<D, BlossomOrder::high_end_first>(knots, poles, weights, span, out, count);
        }
    });
}

}  // namespace

void span_bezier_points(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                        std::size_t span, HomogeneousPoint* out, BlossomOrder order, std::size_t count) noexcept {
    if (knots.degree() == 3 && count >= 4) {
        if (order == BlossomOrder::low_end_first) {
            cubic_by_kind<BlossomOrder::low_end_first>(knots, poles, weights, span, out);
        } else {
            cubic_by_kind<BlossomOrder::high_end_first>(knots, poles, weights, span, out);
        }
        return;
    }
    by_degree(knots, poles, weights, span, out, order, count);
}

namespace {

template <std::size_t N>
void span_bezier_sized(const KnotVector& knots, std::size_t span, std::span<const Point3D> poles,
                       std::span<const double> weights, std::span<HomogeneousPoint> out, double u) {
    BezierMatrix<N> m;  // the rows and columns up to the degree are written
    const std::size_t first = knots.bezier_matrix_at<N>(span, u, m);
    const std::size_t p = knots.degree();
    const std::size_t n = knots.pole_count();
    std::array<HomogeneousPoint, N> local;
    for (std::size_t k = 0; k <= p; ++k) {
        const std::size_t i = wrap_pole(first + k, n, knots.is_periodic());
        const Point3D& q = poles[i];
        if (weights.empty()) {
            local[k] = {q.x, q.y, q.z, 1.0};
        } else {
            const double w = weights[i];
            local[k] = {w * q.x, w * q.y, w * q.z, w};
        }
    }
    const std::size_t count = out.size() < p + 1 ? out.size() : p + 1;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            double sum = m[i][0] * local[0][c];
            for (std::size_t k = 1; k <= p; ++k) sum += m[i][k] * local[k][c];
            out[i][c] = sum;
        }
    }
}

}  // namespace

void span_bezier(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                 std::span<HomogeneousPoint> out, double u) {
    const std::size_t span = knots.span_index(u);
    span_bezier_at(knots, span, poles, weights, out, u);
}

void span_bezier_at(const KnotVector& knots, std::size_t span, std::span<const Point3D> poles,
                    std::span<const double> weights, std::span<HomogeneousPoint> out, double u) {
    if (knots.degree() < SMALL_BASIS) {
        span_bezier_sized<SMALL_BASIS>(knots, span, poles, weights, out, u);
    } else {
        span_bezier_sized<LARGE_BASIS>(knots, span, poles, weights, out, u);
    }
}

}  // namespace tavrilon
