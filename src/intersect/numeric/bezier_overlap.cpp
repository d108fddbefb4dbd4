#include "intersect/numeric/bezier_overlap.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "bspline/de_casteljau.hpp"
#include "math/binomials.hpp"
#include "math/stationary_slack.hpp"

namespace tavrilon {

namespace {

// Coordinates of points or vectors, as the ratios keep them.
using Coordinates = std::array<double, 3>;

Coordinates coordinates(Point3D p) noexcept { return {p.x, p.y, p.z}; }
Coordinates coordinates(Vector3D v) noexcept { return {v.x, v.y, v.z}; }
Vector3D difference(const Coordinates& p, const Coordinates& q) noexcept {
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

// The ratios M_k of the header for pieces of one degree n, y read backwards
// when `reversed`: 2n + 1 of them, or none when a weight is not positive.
using Ratios = DifferenceRatios;

std::size_t matched_ratios(const Bezier& x, const Bezier& y, bool reversed, Ratios& out) noexcept {
    const std::size_t n = x.degree;
    std::array<double, BEZIER_CAPACITY> binomial;
    binomial_row(n, binomial);
    std::array<Coordinates, BEZIER_CAPACITY> p;
    std::array<Coordinates, BEZIER_CAPACITY> q;
    std::array<double, BEZIER_CAPACITY> wp;
    std::array<double, BEZIER_CAPACITY> wq;
    for (std::size_t i = 0; i <= n; ++i) {
        const HomogeneousPoint& hy = y.h[reversed ? n - i : i];
        if (!(x.h[i][3] > 0.0) || !(hy[3] > 0.0)) return 0;
        p[i] = coordinates(de_casteljau::cartesian(x.h[i]));
        q[i] = coordinates(de_casteljau::cartesian(hy));
        wp[i] = binomial[i] * x.h[i][3];
        wq[i] = binomial[i] * hy[3];
    }
    for (std::size_t k = 0; k <= 2 * n; ++k) {
        Vector3D sum{0.0, 0.0, 0.0};
        double weight = 0.0;
        for (std::size_t i = k > n ? k - n : 0; i <= std::min(k, n); ++i) {
            const double w = wp[i] * wq[k - i];
            sum = sum + w * difference(p[i], q[k - i]);
            weight += w;
        }
        out.m[k] = coordinates((1.0 / weight) * sum);
    }
    return 2 * n + 1;
}

// Whether every M_k lies within `limit`.
bool ratios_within(const Ratios& m, std::size_t count, double limit) noexcept {
    const double limit2 = limit * limit;
    for (std::size_t k = 0; k < count; ++k) {
        if (!(squared_magnitude(m[k]) <= limit2)) return false;
    }
    return count > 0;
}

// Whether the parts of the first `count` ratios square to e lie within
// `limit`, and the turn by `slope` of their parts along e (a point moved
// along a piece whose legs lie within that slope of e).
bool across_within(const Ratios& m, std::size_t count, Vector3D e, double slope, double limit) noexcept {
    for (std::size_t k = 0; k < count; ++k) {
        const double along = dot(m[k], e);
        const double reach = limit + slope * std::abs(along);
        if (!(squared_magnitude(m[k] - along * e) <= reach * reach)) return false;
    }
    return true;
}

// The ratios of two pieces raised to one degree; none above degree 25.
std::size_t ratios_of(const Bezier& x, const Bezier& y, bool reversed, Ratios& out) noexcept {
    if (std::max(x.degree, y.degree) >= BEZIER_CAPACITY) return 0;
    if (x.degree < y.degree) return matched_ratios(raised_bezier(x, y.degree), y, reversed, out);
    if (y.degree < x.degree) return matched_ratios(x, raised_bezier(y, x.degree), reversed, out);
    return matched_ratios(x, y, reversed, out);
}

// The rounding of the pieces' coordinates.
double pieces_rounding(const BezierBounds& bx, const BezierBounds& by, double confusion) noexcept {
    return rounding_of(std::max(bx.box.largest_magnitude(), by.box.largest_magnitude()), confusion);
}

bool within(double limit, Point3D p, Point3D q) noexcept { return squared_magnitude(p - q) <= limit * limit; }

// Which ends of two pieces lie within `limit` of each other: the first with
// the first and the last with the last (`ahead`), or crosswise (`back`); and
// the squared distance of the closest two ends.
struct EndsNear {
    bool ahead;
    bool back;
    double closest2;
};

EndsNear ends_near(const BezierBounds& bx, const BezierBounds& by, double limit) noexcept {
    const double limit2 = limit * limit;
    const double ff = squared_magnitude(bx.first - by.first);
    const double ll = squared_magnitude(bx.last - by.last);
    const double fl = squared_magnitude(bx.first - by.last);
    const double lf = squared_magnitude(bx.last - by.first);
    return {ff <= limit2 && ll <= limit2, fl <= limit2 && lf <= limit2, std::min({ff, ll, fl, lf})};
}

// overlap_within for pieces whose ends `near` allow it.
bool ends_within(const Bezier& x, const Bezier& y, const EndsNear& near, double limit) noexcept {
    Ratios m;
    return (near.ahead && ratios_within(m, ratios_of(x, y, false, m), limit)) ||
           (near.back && ratios_within(m, ratios_of(x, y, true, m), limit));
}

// The cosine of an angle within which every leg of both pieces lies from x's
// axis (y's read backwards with `reversed`), at most a whisker small; not
// above zero when there is none below a right angle.
double common_cone(const BezierBounds& bx, const BezierBounds& by, bool reversed) noexcept {
    if (bx.spread != 0.0 || by.spread != 0.0) return -1.0;
    const double cx = std::min(bx.cos_spread, 1.0);
    const double cy = std::min(by.cos_spread, 1.0);
    const double cb = std::min(1.0, reversed ? -dot(bx.axis, by.axis) : dot(bx.axis, by.axis));
    const double sy = std::sqrt(std::max(0.0, 1.0 - cy * cy));
    const double sb = std::sqrt(std::max(0.0, 1.0 - cb * cb));
    // cos(β + α_y), β the angle between the axes; the margin covers rounding.
    return std::min(cx, cb * cy - sb * sy) - 1e-12;
}

// The fraction along a piece (its legs within a right angle of e) at which
// its abscissa along e reaches `target`, from the chord's guess: Newton's
// method on the monotone abscissa, a few steps (the cut only decides how
// tight the bounds are).
constexpr int CUT_STEPS = 6;
constexpr double CUT_SETTLED = 1e-13;
// Abscissae are measured from the origin (see side_by_side).
constexpr Point3D ORIGIN{0.0, 0.0, 0.0};
// The cosine of the widest cone of legs for which pieces are told apart.
constexpr double APART_COS = 0.8775825618903728;  // cos 0.5

// A piece's abscissae along e, as the homogeneous scalars (w·(e·P), w) of its
// points, projected once: each step of Newton's method then runs de Casteljau
// on two numbers a point, not four.
using Abscissae = std::array<std::array<double, 2>, BEZIER_CAPACITY>;

Abscissae abscissae_of(const Bezier& p, Vector3D e) noexcept {
    Abscissae out;
    for (std::size_t i = 0; i <= p.degree; ++i) {
        const double w = p.h[i][3];
        out[i] = {w * dot(e, de_casteljau::cartesian(p.h[i]) - ORIGIN), w};
    }
    return out;
}

double fraction_at(const Abscissae& a, std::size_t degree, double target, double guess) noexcept {
    double f = guess;
    for (int k = 0; k < CUT_STEPS; ++k) {
        Abscissae q;
        std::copy_n(a.begin(), degree + 1, q.begin());
        std::array<double, 2> h;
        std::array<double, 2> dh;
        std::array<double, 2> unused;
        de_casteljau::jet(q, degree, f, 1, h, dh, unused);
        if (!(h[1] > 0.0)) return guess;
        const double at = h[0] / h[1];
        const double slope = (dh[0] - dh[1] * at) / h[1];
        if (!(slope > 0.0)) return f;
        const double next = std::clamp(f - (at - target) / slope, 0.0, 1.0);
        const bool settled = std::abs(next - f) <= CUT_SETTLED;
        f = next;
        if (settled) break;
    }
    return f;
}

// The fractions [lo, hi] of a piece whose ends lie at abscissae a0 < a1
// along e, matched over [from, to] of the abscissae: an end that is the
// shared stretch's end stays whole. `forward`: the piece runs along e as its
// parameter grows (else it is read backwards). Without `exact` the cuts are
// the chord's (enough to part pieces; a run needs its points matched).
std::array<double, 2> matched_fractions(const Bezier& p, Vector3D e, bool forward, double a0, double a1, double from,
                                        double to, bool exact) noexcept {
    const bool cut_lo = from > a0;
    const bool cut_hi = to < a1;
    const auto guess = [&](double target) { return std::clamp((target - a0) / (a1 - a0), 0.0, 1.0); };
    if (!exact || !(cut_lo || cut_hi)) return {cut_lo ? guess(from) : 0.0, cut_hi ? guess(to) : 1.0};
    // Read backwards, the piece runs along −e from its first point.
    const Abscissae a = abscissae_of(p, forward ? e : -e);
    const auto cut = [&](double target) {
        if (forward) return fraction_at(a, p.degree, target, guess(target));
        return 1.0 - fraction_at(a, p.degree, -target, 1.0 - guess(target));
    };
    return {cut_lo ? cut(from) : 0.0, cut_hi ? cut(to) : 1.0};
}

// Whether p lies within `limit` of the chord of a piece widened by its
// deviation, where every point of the piece lies.
bool near_piece(Point3D p, const BezierBounds& b, double limit) noexcept {
    const Vector3D chord = b.last - b.first;
    const double length2 = squared_magnitude(chord);
    const double f = length2 > 0.0 ? std::clamp(dot(p - b.first, chord) / length2, 0.0, 1.0) : 0.0;
    return within(limit + b.deviation, p, b.first + f * chord);
}

Bezier part_of(const Bezier& p, const std::array<double, 2>& f) noexcept {
    if (f[0] == 0.0 && f[1] == 1.0) return p;
    const double w = p.hi - p.lo;
    return p.restricted(f[0] == 0.0 ? p.lo : p.lo + f[0] * w, f[1] == 1.0 ? p.hi : p.lo + f[1] * w);
}

}  // namespace

std::size_t difference_ratios(const Bezier& x, const Bezier& y, bool reversed, DifferenceRatios& out) noexcept {
    return ratios_of(x, y, reversed, out);
}

bool overlap_within(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                    double confusion) noexcept {
    // The ends are M_0 and M_2n: first the direction they allow.
    const double limit = confusion + pieces_rounding(bx, by, confusion);
    const EndsNear near = ends_near(bx, by, limit);
    return (near.ahead || near.back) && ends_within(x, y, near, limit);
}

SideBySide side_by_side(const Bezier& x, const BezierBounds& bx, const Bezier& y, const BezierBounds& by,
                        double confusion, bool apart) noexcept {
    const double rounding = pieces_rounding(bx, by, confusion);
    const double limit = confusion + rounding;
    if (bx.box.gap(by.box) > limit) return SideBySide::Apart;
    const EndsNear near = ends_near(bx, by, limit);
    if ((near.ahead || near.back) && ends_within(x, y, near, limit)) return SideBySide::Within;
    // Each test below that fails leaves the pair Unknown, whatever the
    // others tell: the cheap ones go first. Neither bound holds for pieces
    // whose legs do not lie within a right angle of one direction.
    const bool reversed = dot(bx.axis, by.axis) < 0.0;
    const double cos_cone = common_cone(bx, by, reversed);
    if (!(cos_cone > 0.0)) return SideBySide::Unknown;
    // The abscissae along e of the ends, y's in x's direction. They are
    // measured from the origin: from x's first point instead, ends that
    // coincide but for the last bits would no longer round to one abscissa,
    // and a piece that is whole would be cut by nothing.
    const Vector3D e = bx.axis;
    const double ax0 = dot(e, bx.first - ORIGIN);
    const double ax1 = dot(e, bx.last - ORIGIN);
    double ay0 = dot(e, by.first - ORIGIN);
    double ay1 = dot(e, by.last - ORIGIN);
    if (reversed) std::swap(ay0, ay1);
    const double from = std::max(ax0, ay0);
    const double to = std::min(ax1, ay1);
    if (!(ax0 < ax1) || !(ay0 < ay1) || !(from < to)) return SideBySide::Unknown;
    // Pieces whose ends touch (within confusion, with room for the bound's
    // rounding) come that close: no bound parts them.
    const double touch = confusion + 0.5 * rounding;
    if (near.closest2 <= touch * touch) apart = false;
    // A piece within confusion of the other has its ends so near it.
    const bool may_run = (near_piece(bx.first, by, limit) && near_piece(bx.last, by, limit)) ||
                         (near_piece(by.first, bx, limit) && near_piece(by.last, bx, limit));
    // Apart is told only of narrow pairs, whose cone costs the bound little.
    if (!may_run && (!apart || !(cos_cone > APART_COS))) return SideBySide::Unknown;
    // The ratios of the pieces cut where their chords reach the shared
    // stretch's ends (enough to part them), or where the pieces do (`exact`,
    // which a run needs); none when a cut leaves nothing.
    const auto matched = [&](bool exact, Ratios& out, bool& whole) -> std::size_t {
        const std::array<double, 2> fx = matched_fractions(x, e, true, ax0, ax1, from, to, exact);
        std::array<double, 2> fy = matched_fractions(y, e, !reversed, ay0, ay1, from, to, exact);
        if (!(fx[0] < fx[1]) || !(fy[0] < fy[1])) return 0;
        whole = (fx[0] == 0.0 && fx[1] == 1.0) || (fy[0] == 0.0 && fy[1] == 1.0);
        if (reversed) fy = {1.0 - fy[1], 1.0 - fy[0]};
        return ratios_of(part_of(x, fx), part_of(y, fy), reversed, out);
    };
    Ratios m;
    bool whole = false;
    const std::size_t count = matched(false, m, whole);
    if (count == 0) return SideBySide::Unknown;
    // A run once the cuts are exact: the chords' cuts leave the ratios off
    // along e, and across it only by the turn of the pieces.
    const double sin_cone = std::sqrt(std::max(0.0, 1.0 - cos_cone * cos_cone));
    if (may_run && across_within(m, count, e, sin_cone / cos_cone, limit)) {
        Ratios exact;
        const std::size_t n = matched(true, exact, whole);
        if (whole && ratios_within(exact, n, limit)) return SideBySide::Within;
    }
    if (!apart) return SideBySide::Unknown;
    // n: the mean of the ratios square to e.
    Vector3D across{0.0, 0.0, 0.0};
    for (std::size_t k = 0; k < count; ++k) across = across + (m[k] - dot(m[k], e) * e);
    const double size = magnitude(across);
    if (!(size > 0.0)) return SideBySide::Unknown;
    const Vector3D n = (1.0 / size) * across;
    for (std::size_t k = 0; k < count; ++k) {
        // Sign of y − x: the ratios are x − y, so n points from y to x.
        if (!(dot(n, m[k]) * cos_cone - std::abs(dot(e, m[k])) * sin_cone > limit)) return SideBySide::Unknown;
    }
    return SideBySide::Apart;
}

}  // namespace tavrilon
