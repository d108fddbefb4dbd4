#include "intersect/numeric/bezier_on_patch.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "intersect/numeric/scaled_bernstein.hpp"
#include "math/binomials.hpp"
#include "math/golden_section.hpp"
#include "math/span_coordinates.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// The most coefficients the difference polynomial may have: a piece of degree
// p against a patch of degrees (m, n) along a quadratic path has degree
// p + 2m + 2n.
constexpr std::size_t CAP = 64;
// Intervals tried per piece before the caller halves it instead.
constexpr int INTERVAL_BUDGET = 256;
// The steps the first foot gets: a piece whose start is not within the
// distance by then is left to the caller's halving (asked again in parts,
// from nearer starts), which keeps the question cheap where the answer is no.
constexpr int FIRST_FOOT_ITERATIONS = 3;
// The share of a piece to which its nearest point is sought.
constexpr double NEAREST_RESOLUTION = 0x1p-34;

// The difference polynomials, in scaled Bernstein form.
using Poly = ScaledBernstein<CAP>;

// a += f·b, both of one degree (a empty at first: then it starts from zero).
void add_scaled(Poly& a, const Poly& b, double f) noexcept {
    if (a.n == 0) std::fill_n(a.c.begin(), b.n, 0.0);
    a.n = b.n;
    for (std::size_t i = 0; i < b.n; ++i) a.c[i] += f * b.c[i];
}

// The Bernstein polynomials B_i^d(x(s)) (i = 0 .. d) of a quadratic path x(s)
// with Bernstein coefficients (x0, x1, x2), each of degree 2d, scaled.
void basis_along(const std::array<double, 3>& x, std::size_t d, std::span<Poly> out) noexcept {
    Poly path;
    Poly rest;
    path.n = rest.n = 3;
    for (std::size_t k = 0; k < 3; ++k) {
        const double f = k == 1 ? 2.0 : 1.0;
        path.c[k] = f * x[k];
        rest.c[k] = f * (1.0 - x[k]);
    }
    std::array<Poly, BEZIER_CAPACITY> up;
    std::array<Poly, BEZIER_CAPACITY> down;
    up[0].n = down[0].n = 1;
    up[0].c[0] = down[0].c[0] = 1.0;
    for (std::size_t k = 1; k <= d; ++k) {
        up[k] = product(up[k - 1], path);
        down[k] = product(down[k - 1], rest);
    }
    for (std::size_t i = 0; i <= d; ++i) {
        out[i] = product(up[i], down[d - i]);
        for (std::size_t k = 0; k < out[i].n; ++k) out[i].c[k] *= binomial(d, i);
    }
}

// The quadratic path through a, the middle m and b (local patch parameters),
// its middle coefficient kept inside [0, 1] so the path stays on the patch.
std::array<double, 3> path_through(double a, double m, double b) noexcept {
    return {a, std::clamp(2.0 * m - 0.5 * (a + b), 0.0, 1.0), b};
}

// An upper bound of the distance between the piece q (over its own interval)
// and the patch along the quadratic paths (alpha, beta) in its local
// parameters, both in the unit; infinity where no bound holds.
double difference_bound(const Bezier& q, const PatchNetView& view, const std::array<double, 3>& alpha,
                        const std::array<double, 3>& beta) noexcept {
    const std::size_t p = q.degree;
    const std::size_t m = view.rows - 1;
    const std::size_t n = view.cols - 1;
    const std::size_t total = p + 2 * m + 2 * n + 1;
    if (total > CAP || m >= BEZIER_CAPACITY || n >= BEZIER_CAPACITY) return INFINITY;
    // Coordinates from the piece's first point, which keeps the differences
    // of nearby points free of the rounding of their size.
    const double w0 = q.h[0][3];
    const Point3D origin{q.h[0][0] / w0, q.h[0][1] / w0, q.h[0][2] / w0};
    double reach = 0.0;  // the farthest point from the origin, for rounding
    std::array<Poly, 4> curve;
    for (Poly& c : curve) c.n = p + 1;
    for (std::size_t i = 0; i <= p; ++i) {
        const double w = q.h[i][3];
        const double b = binomial(p, i);
        const std::array<double, 3> d{q.h[i][0] - w * origin.x, q.h[i][1] - w * origin.y, q.h[i][2] - w * origin.z};
        for (std::size_t k = 0; k < 3; ++k) curve[k].c[i] = b * d[k];
        curve[3].c[i] = b * w;
        reach = std::max(reach, std::hypot(d[0], d[1], d[2]) / w);
    }
    std::array<Poly, BEZIER_CAPACITY> us;
    std::array<Poly, BEZIER_CAPACITY> vs;
    basis_along(alpha, m, us);
    basis_along(beta, n, vs);
    std::array<Poly, 4> patch;
    for (std::size_t i = 0; i <= m; ++i) {
        std::array<Poly, 4> row;
        for (std::size_t j = 0; j <= n; ++j) {
            const double* x = view.net.data() + (i * view.cols + j) * view.coords;
            const double w = view.coords == 4 ? x[3] : 1.0;
            const std::array<double, 4> d{x[0] - w * origin.x, x[1] - w * origin.y, x[2] - w * origin.z, w};
            reach = std::max(reach, std::hypot(d[0], d[1], d[2]) / w);
            for (std::size_t k = 0; k < 4; ++k) add_scaled(row[k], vs[j], d[k]);
        }
        for (std::size_t k = 0; k < 4; ++k) add_scaled(patch[k], product(us[i], row[k]), 1.0);
    }
    // Numerator W·c − w·s of the difference c/w − s/W, and the product w·W.
    const Poly weights = product(curve[3], patch[3]);
    // The difference lies in the convex hull of its coefficient vectors.
    std::array<Poly, 3> e;
    for (std::size_t k = 0; k < 3; ++k) {
        e[k] = product(patch[3], curve[k]);
        add_scaled(e[k], product(curve[3], patch[k]), -1.0);
    }
    double largest = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        largest = std::max(largest, std::hypot(e[0].c[i], e[1].c[i], e[2].c[i]) / binomial(total - 1, i));
    }
    double least = INFINITY;
    double most = 0.0;
    for (std::size_t i = 0; i < total; ++i) {
        const double w = weights.c[i] / binomial(total - 1, i);
        least = std::min(least, w);
        most = std::max(most, w);
    }
    if (!(least > 0.0)) return INFINITY;
    // The sums round by a few ulps of their largest terms per coefficient.
    const double rounding = ulps(8.0 * static_cast<double>(total * total), reach) * most;
    return (largest + rounding) / least;
}

}  // namespace

BezierOnPatch::Foot BezierOnPatch::foot(double t, double u, double v, const PatchNetView& view, int steps) const {
    const Point3D c = curve_.point(t);
    const double unit = unit_;
    for (int k = 0; k < steps; ++k) {
        const SurfaceD1 d = surface_.eval_d1(u, v);
        // The step (du, dv) solves the Gram system of the partials against
        // the residual from the patch's point to the curve's.
        const Vector3D r = unit * (c - d.point);
        const SpanCoordinates gram{unit * d.su, unit * d.sv};
        double du = 0.0;
        double dv = 0.0;
        if (gram.det > 1e-12 * gram.e * gram.g) {
            const std::array<double, 2> step = gram.of(r);
            du = step[0];
            dv = step[1];
        } else if (gram.e >= gram.g && gram.e > 0.0) {
            du = dot(gram.a, r) / gram.e;  // a direction that does not move the point: the other alone
        } else if (gram.g > 0.0) {
            dv = dot(gram.b, r) / gram.g;
        }
        if (!(std::isfinite(du) && std::isfinite(dv))) break;
        const double nu = std::clamp(u + du, view.rect.u_start, view.rect.u_end);
        const double nv = std::clamp(v + dv, view.rect.v_start, view.rect.v_end);
        // Newton stands still where a step is lost in the rounding of the parameters.
        const bool still = std::abs(nu - u) <=
                               ulps(RESOLVED_ULPS, std::abs(u) + (view.rect.u_end - view.rect.u_start)) &&
                           std::abs(nv - v) <= ulps(RESOLVED_ULPS, std::abs(v) + (view.rect.v_end - view.rect.v_start));
        u = nu;
        v = nv;
        if (still) break;
    }
    return {u, v, magnitude(unit * (surface_.eval_point(u, v) - c))};
}

std::array<double, 4> BezierOnPatch::nearest(const Bezier& piece, const PatchNetView& view, double u, double v) const {
    // A touch is resolved along the curve to about the square root of what
    // doubles resolve of its distance: far finer than this is not seen.
    const double resolved = NEAREST_RESOLUTION * (piece.hi - piece.lo);
    const GoldenPoint<Foot> best = golden_section(
        piece.lo, piece.hi, Foot{u, v, 0.0}, [&](double x, const Foot& from) { return foot(x, from.u, from.v, view); },
        [](const Foot& f) { return f.gap; },
        [&](int k, double a, double b, double x1, double x2) {
            return b - a > resolved && (k == 0 || (x1 > a && x2 < b && x1 <= x2));
        });
    return {best.x, best.value.u, best.value.v, best.value.gap};
}

std::optional<LyingBezier> BezierOnPatch::lies_within(const Bezier& piece, const PatchNetView& view, double distance,
                                                      double u, double v) const {
    if (view.rows + view.cols > BEZIER_CAPACITY || !(view.rect.u_end > view.rect.u_start) ||
        !(view.rect.v_end > view.rect.v_start))
        return std::nullopt;
    const auto local_u = [&](double x) { return (x - view.rect.u_start) / (view.rect.u_end - view.rect.u_start); };
    const auto local_v = [&](double x) { return (x - view.rect.v_start) / (view.rect.v_end - view.rect.v_start); };
    const Foot first = foot(piece.lo, u, v, view, FIRST_FOOT_ITERATIONS);
    if (!(first.gap <= distance)) return std::nullopt;
    const Foot last = foot(piece.hi, first.u, first.v, view);
    if (!(last.gap <= distance)) return std::nullopt;
    LyingBezier out{{piece.lo, piece.hi, first.u, first.v, last.u, last.v, false, piece.lo, first.u, first.v},
                    first.gap,
                    first.gap};
    const auto sampled = [&](double t, const Foot& f) {
        if (f.gap < out.least_gap) {
            out.least_gap = f.gap;
            out.stretch.t_in = t;
            out.stretch.u_in = f.u;
            out.stretch.v_in = f.v;
        }
        out.largest_gap = std::max(out.largest_gap, f.gap);
    };
    sampled(piece.hi, last);
    struct Interval {
        double a;
        Foot fa;
        double b;
        Foot fb;
    };
    std::array<Interval, 64> stack;
    std::size_t top = 0;
    stack[top++] = {piece.lo, first, piece.hi, last};
    int tried = 0;
    while (top > 0) {
        const Interval s = stack[--top];
        if (++tried > INTERVAL_BUDGET) return std::nullopt;
        const double mid = s.a + 0.5 * (s.b - s.a);
        const Foot fm = foot(mid, 0.5 * (s.fa.u + s.fb.u), 0.5 * (s.fa.v + s.fb.v), view);
        if (!(fm.gap <= distance)) return std::nullopt;
        sampled(mid, fm);
        const Bezier q = piece.restricted(s.a, s.b);
        const std::array<double, 3> alpha = path_through(local_u(s.fa.u), local_u(fm.u), local_u(s.fb.u));
        const std::array<double, 3> beta = path_through(local_v(s.fa.v), local_v(fm.v), local_v(s.fb.v));
        if (difference_bound(q, view, alpha, beta) <= distance) continue;
        if (top + 2 > stack.size() || !(mid > s.a && mid < s.b)) return std::nullopt;
        stack[top++] = {mid, fm, s.b, s.fb};
        stack[top++] = {s.a, s.fa, mid, fm};
    }
    return out;
}

}  // namespace tavrilon
