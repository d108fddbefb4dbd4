#include "intersect/numeric/side_by_side_slope.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "bspline/de_casteljau.hpp"
#include "intersect/numeric/bezier_overlap.hpp"
#include "intersect/numeric/stationary_bounds.hpp"
#include "math/binomials.hpp"
#include "math/stationary_slack.hpp"
#include "values/fp.hpp"
#include "values/resolution.hpp"

namespace tavrilon {

namespace {

// The widest slope of the legs taken: beyond it the band widens and the
// bound fails anyway (k² must stay below 1).
constexpr double MOST_SLOPE = 0.75;
// How far beyond its ends, in fractions of itself, a piece is extended to
// match the window: pieces farther out of step are halved first.
constexpr double MOST_REACH = 0.25;
// The least margin of the window beyond the shared stretch, a share of the
// shorter piece, and how far beyond the window the cuts aim.
constexpr double WINDOW_SHARE = 0.125;
constexpr double COVER_SHARE = 1e-6;
// The widest the pieces may lie apart across e, a share of the shorter.
constexpr double MOST_ACROSS = 0.125;
// The widest band taken, in fractions of the second piece.
constexpr double MOST_BAND = 0.125;

// The highest degree of the products along the diagonal: 3·(p + q) − 2.
constexpr std::size_t MOST_DEGREE = 6 * STATIONARY_DEGREE - 2;
constexpr auto C = binomial_table<MOST_DEGREE + 1>();
template <class T>
using Row = std::array<T, MOST_DEGREE + 1>;
using Numerator = std::array<Vector3D, 2 * STATIONARY_DEGREE>;

// out = the Bernstein product of a (degree da) and b (degree db), op(a_i, b_j)
// taking the place of the products of their coefficients.
template <class A, class B, class Out, class Op>
void product(const A& a, std::size_t da, const B& b, std::size_t db, Row<Out>& out, const Op& op) noexcept {
    for (std::size_t k = 0; k <= da + db; ++k) out[k] = Out{};
    for (std::size_t i = 0; i <= da; ++i) {
        for (std::size_t j = 0; j <= db; ++j)
            out[i + j] = out[i + j] + (C[da][i] * C[db][j] / C[da + db][i + j]) * op(a[i], b[j]);
    }
}

template <class T>
double largest_of(const T& v, std::size_t count) noexcept {
    double m = 0.0;
    for (std::size_t k = 0; k < count; ++k) m = std::max(m, magnitude(v[k]));
    return m;
}

double largest_weight(const Bezier& p) noexcept {
    double w = 0.0;
    for (std::size_t i = 0; i <= p.degree; ++i) w = std::max(w, p.h[i][3]);
    return w;
}

// The slope along the pair's first parameter of a numerator N: its degree
// one lower.
void slope_of(const Numerator& n, std::size_t degree, Numerator& out) noexcept {
    for (std::size_t k = 0; k < degree; ++k) out[k] = static_cast<double>(degree) * (n[k + 1] - n[k]);
}

// Abscissae are measured from the origin.
constexpr Point3D ORIGIN{0.0, 0.0, 0.0};

double abscissa(Vector3D e, const HomogeneousPoint& h) noexcept { return dot(e, de_casteljau::cartesian(h) - ORIGIN); }

// The piece read backwards.
Bezier reversed_piece(const Bezier& p) noexcept {
    Bezier out = p;
    for (std::size_t i = 0; i <= p.degree; ++i) out.h[i] = p.h[p.degree - i];
    return out;
}

// The piece over fractions [f0, f1] of its own parameter, cut from it or
// reaching beyond it (de Casteljau's steps beyond the piece extend it as
// the same polynomial).
Bezier recut(const Bezier& p, double f0, double f1) noexcept {
    Bezier out = p;
    std::array<HomogeneousPoint, BEZIER_CAPACITY> cut;
    if (f0 != 0.0) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> w = out.h;
        de_casteljau::split(w, p.degree, f0, cut, out.h);
    }
    if (f1 != 1.0) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> w = out.h;
        de_casteljau::split(w, p.degree, (f1 - f0) / (1.0 - f0), out.h, cut);
    }
    const double width = p.hi - p.lo;
    out.lo = p.lo + f0 * width;
    out.hi = p.lo + f1 * width;
    return out;
}

// The fraction f of a piece at which it (extended beyond an end if need
// be) reaches abscissa `target` along e: the secant from the end (0 or 1)
// and the chord's guess, a few steps (the caller checks what it covers).
constexpr int REACH_STEPS = 4;

double fraction_reaching(const Bezier& p, Vector3D e, double end, double at_end, double guess, double target) noexcept {
    double f0 = end;
    double a0 = at_end;
    double f1 = guess;
    for (int k = 0; k < REACH_STEPS; ++k) {
        std::array<HomogeneousPoint, BEZIER_CAPACITY> q = p.h;
        const double a1 = abscissa(e, de_casteljau::value(q, p.degree, f1));
        if (a1 == target || !(a1 != a0)) break;
        const double f2 = f1 + (target - a1) * (f1 - f0) / (a1 - a0);
        if (!is_finite(f2)) break;
        f0 = f1;
        a0 = a1;
        f1 = f2;
    }
    return f1;
}

// The piece with its end weights made one (a Möbius change of its
// parameter, the points kept): two pieces of one conic over one stretch
// then run in step, whatever stretches they were cut from.
Bezier even_ends(const Bezier& p) noexcept {
    const std::size_t n = p.degree;
    const double w0 = p.h[0][3];
    const double wn = p.h[n][3];
    if (!(w0 > 0.0) || !(wn > 0.0) || w0 == wn) return p;
    const double rho = std::pow(w0 / wn, 1.0 / static_cast<double>(n));
    Bezier out = p;
    double scale = 1.0 / w0;
    for (std::size_t i = 0; i <= n; ++i, scale *= rho) {
        for (std::size_t c = 0; c < 4; ++c) out.h[i][c] = p.h[i][c] * scale;
    }
    return out;
}

// A piece's Cartesian points, kept as bare coordinates (Point3D would zero
// the whole capacity first, which costs more than the refusals that need
// only the ends).
struct Points {
    std::array<std::array<double, 3>, BEZIER_CAPACITY> c;
    Point3D operator[](std::size_t i) const noexcept { return {c[i][0], c[i][1], c[i][2]}; }
};

// The points of a piece, read backwards when `reversed`: false when a weight
// is not positive.
bool points_of(const Bezier& p, bool reversed, Points& out) noexcept {
    const std::size_t n = p.degree;
    for (std::size_t i = 0; i <= n; ++i) {
        const HomogeneousPoint& h = p.h[reversed ? n - i : i];
        if (!(h[3] > 0.0)) return false;
        const Point3D q = de_casteljau::cartesian(h);
        out.c[i] = {q.x, q.y, q.z};
    }
    return true;
}

// The largest slope across e of the legs between points, each ahead along
// e; infinite when one is not.
double legs_slope(const Points& points, std::size_t degree, Vector3D e) noexcept {
    double slope = 0.0;
    for (std::size_t i = 0; i < degree; ++i) {
        const Vector3D leg = points[i + 1] - points[i];
        const double along = dot(e, leg);
        if (!(along > 0.0)) return INFINITY;
        slope = std::max(slope, magnitude(leg - along * e) / along);
    }
    return slope;
}

// The same of a piece's legs; infinite when a weight is not positive.
double leg_slope(const Bezier& p, Vector3D e) noexcept {
    Points points;
    return points_of(p, false, points) ? legs_slope(points, p.degree, e) : INFINITY;
}

// Whether Ψ = (F·Ea)·(e·Eb) − (F·Eb)·(e·Ea) keeps one strict sign over the
// band |y − x| ≤ width of pieces a and b (own parameters x, y), where
// F = wa(x)·wb(y)·(a(x) − b(y)) and Ea, Eb are the quotient rule's numerators
// (positive multiples of a − b and of the tangents): Ψ vanishes wherever both
// F·Ea and F·Eb do, at every stationary point. Ψ = F·T with
// T = Ea·(e·Eb) − Eb·(e·Ea), square to e and small where the tangents agree.
// Over the band Ψ(x, x + w) = Ψ(x, x) + w·Ψ_y(x, x) + ½·w²·Ψ_yy(x, ξ), ξ
// between x and x + w: the first two are products along the diagonal (no
// cancellation of the pair's far corners), the last bounded over the pair
// by the control points' differences along y. Each product's rounding is
// bounded by the rounding of one factor times the size of the other, from
// the points' coordinates up to `reach`.
bool band_keeps_sign(const Bezier& a, const Bezier& b, Vector3D e, double width, double reach) noexcept {
    const std::size_t p = a.degree;
    const std::size_t q = b.degree;
    Numerator ea;
    Numerator eb;
    if (tangent_numerator(a, ea) == 0 || tangent_numerator(b, eb) == 0) return false;
    const std::size_t da = 2 * p - 1;
    const std::size_t db = 2 * q - 1;
    // G_ij = wa_i·wb_j·(P_i − Q_j), the coefficients of F over the pair.
    std::array<std::array<Vector3D, STATIONARY_DEGREE + 1>, STATIONARY_DEGREE + 1> g;
    double g_scale = 0.0;
    double f_far = 0.0;
    double fy_far = 0.0;
    double fyy_far = 0.0;
    double span = 0.0;
    const double wa_top = largest_weight(a);
    const double wb_top = largest_weight(b);
    for (std::size_t i = 0; i <= p; ++i) {
        const Point3D pi = de_casteljau::cartesian(a.h[i]);
        for (std::size_t j = 0; j <= q; ++j) {
            const Point3D qj = de_casteljau::cartesian(b.h[j]);
            const double w = a.h[i][3] * b.h[j][3];
            g[i][j] = w * (pi - qj);
            g_scale = std::max(g_scale, w * (magnitude(pi - qj) + 2.0 * reach));
            span = std::max(span, magnitude(pi - qj));
            f_far = std::max(f_far, magnitude(g[i][j]));
        }
        for (std::size_t k = 0; k <= p; ++k) span = std::max(span, magnitude(pi - de_casteljau::cartesian(a.h[k])));
    }
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j < q; ++j) {
            fy_far = std::max(fy_far, static_cast<double>(q) * magnitude(g[i][j + 1] - g[i][j]));
            if (j + 1 < q) {
                const Vector3D bend = (g[i][j + 2] - g[i][j + 1]) - (g[i][j + 1] - g[i][j]);
                fyy_far = std::max(fyy_far, static_cast<double>(q * (q - 1)) * magnitude(bend));
            }
        }
    }
    // F and F_y along the diagonal, of degrees p + q and p + q − 1.
    Row<Vector3D> f;
    Row<Vector3D> fy;
    for (std::size_t k = 0; k <= p + q; ++k) f[k] = Vector3D{};
    for (std::size_t k = 0; k + 1 <= p + q; ++k) fy[k] = Vector3D{};
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j <= q; ++j) {
            f[i + j] = f[i + j] + (C[p][i] * C[q][j] / C[p + q][i + j]) * g[i][j];
            if (j < q) {
                const double c = static_cast<double>(q) * C[p][i] * C[q - 1][j] / C[p + q - 1][i + j];
                fy[i + j] = fy[i + j] + c * (g[i][j + 1] - g[i][j]);
            }
        }
    }
    // T and its slope along y on the diagonal.
    Numerator eb1;
    Numerator eb2;
    slope_of(eb, db, eb1);
    slope_of(eb1, db - 1, eb2);
    const auto across = [&](const Vector3D& u, const Vector3D& v) { return dot(e, v) * u - dot(e, u) * v; };
    Row<Vector3D> t;
    Row<Vector3D> ty;
    product(ea, da, eb, db, t, across);
    product(ea, da, eb1, db - 1, ty, across);
    const auto dotted = [](const Vector3D& u, const Vector3D& v) { return dot(u, v); };
    const std::size_t n = p + q + da + db;
    Row<double> value;
    Row<double> slope_a;
    Row<double> slope_b;
    product(f, p + q, t, da + db, value, dotted);
    product(fy, p + q - 1, t, da + db, slope_a, dotted);
    product(f, p + q, ty, da + db - 1, slope_b, dotted);
    // Sizes and rounding scales.
    const double ea_top = largest_of(ea, da + 1);
    const double eb_top = largest_of(eb, db + 1);
    const double eb1_top = largest_of(eb1, db);
    const double eb2_top = db >= 2 ? largest_of(eb2, db - 1) : 0.0;
    const double ea_scale = 4.0 * wa_top * wa_top * (span + reach);
    const double eb_scale = 4.0 * wb_top * wb_top * (span + reach);
    const double f_top = largest_of(f, p + q + 1);
    const double fy_top = largest_of(fy, p + q);
    const double t_top = largest_of(t, da + db + 1);
    const double ty_top = largest_of(ty, da + db);
    const double t_err = 2.0 * (ea_top * eb_scale + ea_scale * eb_top);
    const double ty_err = 2.0 * (ea_top * 2.0 * static_cast<double>(db) * eb_scale + ea_scale * eb1_top);
    const double value_err = g_scale * t_top + f_top * t_err;
    const double slope_err = 2.0 * static_cast<double>(q) * g_scale * t_top + fy_top * t_err + g_scale * ty_top +
                             f_top * ty_err;
    const double bend = fyy_far * 2.0 * ea_top * eb_top + 2.0 * fy_far * 2.0 * ea_top * eb1_top +
                        f_far * 2.0 * ea_top * eb2_top;
    const double rest = 0.5 * width * width * bend;
    const double clear = rest * (1.0 + 1e-9) + ulps(PRODUCT_ULPS, value_err + width * slope_err);
    if (!is_finite(clear)) return false;
    int sign = 0;
    const double dn = static_cast<double>(n);
    for (std::size_t k = 0; k <= n; ++k) {
        // The slope's two terms, of degree n − 1, raised to n.
        const double r = static_cast<double>(k) / dn;
        const double s = (k > 0 ? r * (slope_a[k - 1] + slope_b[k - 1]) : 0.0) +
                         (k < n ? (1.0 - r) * (slope_a[k] + slope_b[k]) : 0.0);
        const double low = value[k] - width * std::abs(s);
        const double high = value[k] + width * std::abs(s);
        const int here = low > clear ? 1 : (high < -clear ? -1 : 0);
        if (here == 0 || (sign != 0 && here != sign)) return false;
        sign = here;
    }
    return true;
}

// The window along e both pieces are cut or extended to, and what the bound
// over it needs.
struct SideWindow {
    Vector3D e;
    double lo;
    double hi;
    double reach;
    double band_scale;
};

// The bound over the window: x and y (read in x's direction), their ends at
// abscissae a0 < a1 along e, cut or extended to it; the band about their
// matched diagonal that holds every stationary point, and Ψ over it.
bool window_keeps_sign(const Bezier& x, double ax0, double ax1, const Bezier& yr, double ay0, double ay1,
                       const SideWindow& w) noexcept {
    const double lo = w.lo;
    const double hi = w.hi;
    const Vector3D e = w.e;
    const double cover = COVER_SHARE * (hi - lo);
    // The fractions reaching the window a little beyond it; false when a cut
    // inside a piece falls short of the window, or a piece would reach too
    // far beyond itself.
    const auto fit = [&](const Bezier& p, double a0, double a1, Bezier& out) {
        const double g0 = (lo - cover - a0) / (a1 - a0);
        const double g1 = (hi + cover - a0) / (a1 - a0);
        const double f0 = g0 == 0.0 ? 0.0 : fraction_reaching(p, e, 0.0, a0, g0, lo - cover);
        const double f1 = g1 == 1.0 ? 1.0 : fraction_reaching(p, e, 1.0, a1, g1, hi + cover);
        if (!(f0 >= -MOST_REACH && f1 <= 1.0 + MOST_REACH && f0 < f1)) return false;
        out = recut(p, f0, f1);
        if (f0 > 0.0 && !(abscissa(e, out.h[0]) <= lo)) return false;
        if (f1 < 1.0 && !(abscissa(e, out.h[out.degree]) >= hi)) return false;
        out = even_ends(out);
        return true;
    };
    Bezier px;
    Bezier py;
    if (!fit(x, ax0, ax1, px) || !fit(yr, ay0, ay1, py)) return false;
    const double k = std::max(leg_slope(px, e), leg_slope(py, e));
    if (!(k <= MOST_SLOPE)) return false;
    DifferenceRatios m;
    const std::size_t count = difference_ratios(px, py, false, m);
    if (count == 0) return false;
    // The ratios' own rounding: that of the points' coordinates.
    double mu = 0.0;
    double d = 0.0;
    Vector3D side{0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < count; ++i) {
        const double along = dot(e, m[i]);
        mu = std::max(mu, std::abs(along));
        d = std::max(d, magnitude(m[i] - along * e));
        side = side + (m[i] - along * e);
    }
    const double rounding = rounding_of(w.reach, d + mu);
    // Pieces that may cross or touch (the across parts of the ratios not all
    // to one side) make Ψ vanish with F: the bound cannot settle them.
    for (std::size_t i = 0; i < count; ++i) {
        if (!(dot(side, m[i] - dot(e, m[i]) * e) > rounding * magnitude(side))) return false;
    }
    mu += rounding;
    d += rounding;
    // Y′ = q·E/w² advances along e by at least q·min(e·E_k)/max(w)².
    Numerator ny;
    const std::size_t terms = tangent_numerator(py, ny);
    if (terms == 0) return false;
    double least = INFINITY;
    for (std::size_t i = 0; i < terms; ++i) least = std::min(least, dot(e, ny[i]));
    const double top = largest_weight(py);
    const double beta = static_cast<double>(py.degree) * least / (top * top);
    if (!(beta > 0.0)) return false;
    const double r = (d + k * mu) / (1.0 - k * k);
    // Widened by a whisker for the rounding of the sums above.
    const double width = (k * r + mu) / beta * (1.0 + 1e-9);
    if (!(width <= MOST_BAND)) return false;
    return band_keeps_sign(px, py, e, width * w.band_scale, w.reach);
}

}  // namespace

bool side_by_side_monotone(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                           double confusion, double band_scale) noexcept {
    if (bx.spread != 0.0 || by.spread != 0.0) return false;
    // Cheap refusals of pairs the bound cannot settle, from their ends
    // first: legs in cones that do not meet (pieces across each other),
    // pieces far apart across their mean leg direction for their length, and
    // pieces whose ends lie within confusion of each other (a curve beside
    // itself, curves that touch or cross there: the distance all but
    // vanishes, and turns at a crossing).
    const double sx = std::sqrt(std::max(0.0, 1.0 - bx.cos_spread * bx.cos_spread));
    const double sy = std::sqrt(std::max(0.0, 1.0 - by.cos_spread * by.cos_spread));
    if (!(std::abs(dot(bx.axis, by.axis)) >= bx.cos_spread * by.cos_spread - sx * sy)) return false;
    // A curve beside itself, at once.
    for (const Point3D a : {bx.first, bx.last}) {
        if (a == by.first || a == by.last) return false;
    }
    const Vector3D e = bx.axis;
    const bool reversed = dot(bx.axis, by.axis) < 0.0;
    const std::size_t p = x.degree;
    const std::size_t q = y.degree;
    // The ends, y's read in x's direction.
    const std::array<Point3D, 2> xe{de_casteljau::cartesian(x.h[0]), de_casteljau::cartesian(x.h[p])};
    const std::array<Point3D, 2> ye{de_casteljau::cartesian(y.h[reversed ? q : 0]),
                                    de_casteljau::cartesian(y.h[reversed ? 0 : q])};
    const double ax0 = dot(e, xe[0] - ORIGIN);
    const double ax1 = dot(e, xe[1] - ORIGIN);
    const double ay0 = dot(e, ye[0] - ORIGIN);
    const double ay1 = dot(e, ye[1] - ORIGIN);
    if (!(ax0 < ax1) || !(ay0 < ay1)) return false;
    const double from = std::max(ax0, ay0);
    const double to = std::min(ax1, ay1);
    const double shorter = std::min(ax1 - ax0, ay1 - ay0);
    const auto across_of = [&](Point3D a, Point3D b) {
        const Vector3D v = a - b;
        return magnitude(v - dot(e, v) * e);
    };
    // Pieces that share a stretch along e are not apart along it (below):
    // those whose ends lie far apart across e are refused before their legs
    // are read.
    if (!(from > to)) {
        for (const Point3D a : xe) {
            for (const Point3D b : ye) {
                if (across_of(a, b) > MOST_ACROSS * shorter) return false;
            }
        }
    }
    const double reach = std::max(bx.box.largest_magnitude(), by.box.largest_magnitude());
    const double c = confusion > 0.0 ? confusion : 0.0;
    const double touch = c + rounding_of(reach, c);
    for (const Point3D a : {bx.first, bx.last}) {
        for (const Point3D b : {by.first, by.last}) {
            if (squared_magnitude(a - b) <= touch * touch) return false;
        }
    }
    Points cx;
    Points cy;
    if (!points_of(x, false, cx) || !points_of(y, reversed, cy)) return false;
    // Every point of one piece minus one of the other lies in the hull of
    // P_i − Q_j: at a stationary point |a − b| ≤ k0·|v⊥| ≤ k0·across, so both
    // abscissae lie within that of the stretch the pieces share.
    const double k0 = std::max(legs_slope(cx, p, e), legs_slope(cy, q, e));
    if (!(k0 <= MOST_SLOPE)) return false;
    double across = 0.0;
    for (std::size_t i = 0; i <= p; ++i) {
        for (std::size_t j = 0; j <= q; ++j) across = std::max(across, across_of(cx[i], cy[j]));
    }
    const double band = k0 * across * (1.0 + 1e-9) + rounding_of(reach, across);
    if (from - to > band) return true;
    // Pieces far apart or across each other for their length are left to
    // halving, which parts them quickly.
    if (!(across <= MOST_ACROSS * shorter)) return false;
    // The window both pieces are cut or extended to: that stretch widened by
    // the band (and by a share of the pieces, for the rounding of short
    // cuts), within their union.
    const double margin = std::max(band, WINDOW_SHARE * shorter);
    const SideWindow w{e, std::max(from - margin, std::min(ax0, ay0)), std::min(to + margin, std::max(ax1, ay1)), reach,
                       band_scale};
    return reversed ? window_keeps_sign(x, ax0, ax1, reversed_piece(y), ay0, ay1, w)
                    : window_keeps_sign(x, ax0, ax1, y, ay0, ay1, w);
}

}  // namespace tavrilon
