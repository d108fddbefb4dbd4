#include "intersect/numeric/bezier_spans.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "bspline/de_casteljau.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

using H = HomogeneousPoint;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double CORNER_RELATIVE = 1e-9;

// (1 - x)·a + x·b: the de Boor step of the span conversion of a large curve
// below (light_span_bezier). The core converts spans by a Bezier matrix
// (span_bezier_at), which gives the same points but is about four times
// slower on a cubic, and large curves convert every span they search.
H mix(const H& a, const H& b, double x) noexcept {
    const double y = 1.0 - x;
    return {y * a[0] + x * b[0], y * a[1] + x * b[1], y * a[2] + x * b[2], y * a[3] + x * b[3]};
}

// The one-sided derivative direction at an end of a piece (per unit of the
// piece's own [0, 1]): the first or last nonzero leg, scaled by the weights.
Vector3D end_derivative(const BezierPiece& p, bool at_end) {
    const std::size_t n = p.degree;
    const H& e = at_end ? p.h[n] : p.h[0];
    const H& f = at_end ? p.h[n - 1] : p.h[1];
    const Point3D pe = de_casteljau::cartesian(e);
    const Point3D pf = de_casteljau::cartesian(f);
    const double scale = static_cast<double>(n) * f[3] / e[3] / (p.hi - p.lo);
    const Vector3D d = at_end ? pe - pf : pf - pe;
    return scale * d;
}

}  // namespace

void BezierPiece::halve(BezierPiece& low, BezierPiece& high) const noexcept {
    const std::size_t n = degree;
    std::array<H, PIECE_CAPACITY> w;
    std::copy(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(n + 1), w.begin());
    low.degree = high.degree = n;
    low.lo = lo;
    high.hi = hi;
    const double mid = lo + 0.5 * (hi - lo);
    low.hi = mid;
    high.lo = mid;
    de_casteljau::split(w, n, 0.5, low.h, high.h);
}

BezierPiece BezierPiece::restricted(double a, double b) const noexcept {
    const std::size_t n = degree;
    BezierPiece out = *this;
    std::array<H, PIECE_CAPACITY> dropped;  // the part cut off
    // Keep [x, 1] then [0, y'] of the rest.
    const double x = (a - lo) / (hi - lo);
    if (x > 0.0) {
        std::array<H, PIECE_CAPACITY> w = out.h;
        de_casteljau::split(w, n, x, dropped, out.h);
    }
    const double y = (b - a) / (hi - a);
    if (y < 1.0) {
        std::array<H, PIECE_CAPACITY> w = out.h;
        de_casteljau::split(w, n, y, out.h, dropped);
    }
    out.lo = a;
    out.hi = b;
    return out;
}

double PieceBounds::diagonal() const noexcept { return magnitude(box.diagonal()); }

namespace {

// The bounds with the degree N known at compile time (0: the piece's own).
template <std::size_t N>
PieceBounds bounds_of(const BezierPiece& piece, bool directions) noexcept {
    constexpr std::size_t CAP = N > 0 ? N + 1 : PIECE_CAPACITY;
    PieceBounds b;
    const std::size_t n = N > 0 ? N : piece.degree;
    // Raw storage: Point3D and Vector3D would zero all 26 entries first.
    struct Raw {
        alignas(Point3D) unsigned char bytes[sizeof(Point3D) * CAP];
    };
    Raw raw_pts;
    Raw raw_unit;
    Point3D* pts = reinterpret_cast<Point3D*>(raw_pts.bytes);
    Vector3D* unit = reinterpret_cast<Vector3D*>(raw_unit.bytes);
    bool finite = true;
    b.box = BoundingBox3D::empty();
    for (std::size_t i = 0; i <= n; ++i) {
        // The core's quotient rule; a unit weight needs no division (1 / 1 is 1).
        const HomogeneousSums<1> sum{piece.h[i]};
        ::new (pts + i) Point3D(quotient_rule<1>(sum, piece.h[i][3] != 1.0).point);
        finite = finite && piece.h[i][3] > 0.0 && is_finite(pts[i].x) && is_finite(pts[i].y) && is_finite(pts[i].z);
        b.box.add_else_keep(pts[i]);
    }
    b.finite = finite;
    b.first = pts[0];
    b.last = pts[n];
    const Vector3D chord = pts[n] - pts[0];
    const double c2 = squared_magnitude(chord);
    // One root, of the largest square: the rounded root is monotone, so it is
    // the largest of the roots.
    double dev2 = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const Vector3D w = pts[i] - pts[0];
        double d2 = squared_magnitude(w);
        if (c2 > 0.0) {
            const double f = std::clamp(dot(w, chord) / c2, 0.0, 1.0);
            d2 = squared_magnitude(w - f * chord);
        }
        dev2 = std::max(dev2, d2);
    }
    b.deviation = std::sqrt(dev2);
    b.dirs = BoundingBox3D::empty();
    Vector3D sum{};
    std::array<bool, CAP> has;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3D leg = pts[i + 1] - pts[i];
        const double m = magnitude(leg);
        has[i] = m > 0.0;
        if (!has[i]) continue;
        b.legs = true;
        const double inv = 1.0 / m;
        ::new (unit + i) Vector3D{leg.x * inv, leg.y * inv, leg.z * inv};
        sum = sum + unit[i];
        if (directions) b.dirs.add_else_keep(Point3D{unit[i].x, unit[i].y, unit[i].z});
    }
    b.spread = 4.0;
    const double sm = magnitude(sum);
    if (b.legs && sm > 0.0) {
        b.axis = Vector3D{sum.x / sm, sum.y / sm, sum.z / sm};
        double worst = 1.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (has[i]) worst = std::min(worst, dot(unit[i], b.axis));
        }
        b.cos_spread = worst;
        b.spread = worst > 0.0 ? 0.0 : 4.0;
    }
    return b;
}

}  // namespace

PieceBounds PieceBounds::of(const BezierPiece& piece, bool directions) noexcept {
    switch (piece.degree) {
        case 1: return bounds_of<1>(piece, directions);
        case 2: return bounds_of<2>(piece, directions);
        case 3: return bounds_of<3>(piece, directions);
        default: return bounds_of<0>(piece, directions);
    }
}

std::optional<CurvePieces> CurvePieces::of(const CurveArg& curve, const ParamDomain& domain, bool directions) {
    CurvePieces out;
    const Curve3D& c = curve.curve();
    const auto [lo, hi] = curve.bounds();
    if (!is_finite(lo) || !is_finite(hi) || !(lo < hi)) return std::nullopt;
    const bool trimmed = std::holds_alternative<TrimmedCurve3D>(curve.variant());
    if (const BSplineCurve3D* spline = c.get_if<BSplineCurve3D>()) {
        if (spline->degree() + 1 > PIECE_CAPACITY) return std::nullopt;
        const auto [blo, bhi] = spline->bounds();
        if (lo < blo || hi > bhi) return std::nullopt;
        out.degree_ = spline->degree();
        const std::vector<double>* breaks_ptr = nullptr;
        std::vector<double> light_breaks;  // a large trimmed curve's, for the search below
        if (large_spline(*spline)) {
            out.light_ = true;
            out.knots_ = &spline->knot_vector();
            out.poles_ = spline->poles();
            if (spline->weights()) out.weights_ = *spline->weights();
            out.starts_ = out.knots_->span_starts();
            if (trimmed) light_breaks = out.knots_->breaks();
            breaks_ptr = &light_breaks;
        } else {
            const SpanTree& tree = spline->span_tree();
            out.tree_ = &tree;
            breaks_ptr = &tree.breaks;
        }
        const std::vector<double>& breaks = *breaks_ptr;
        const std::size_t spans = out.light_ ? out.starts_.size() : breaks.size() - 1;
        std::size_t first = 0;
        std::size_t last = spans;
        if (trimmed) {
            first = static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), lo) - breaks.begin());
            first = first == 0 ? 0 : first - 1;
            first = std::min(first, spans - 1);
            last = static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), hi) - breaks.begin());
            last = std::clamp<std::size_t>(last, first + 1, spans);
            out.clip_ = true;
        }
        out.first_span_ = first;
        out.count_ = last - first;
        out.lo_ = lo;
        out.hi_ = hi;
    } else if (trimmed && c.get_if<Line3D>() != nullptr) {
        out.degree_ = 1;
        out.count_ = 1;
        out.single_.degree = 1;
        out.single_.lo = lo;
        out.single_.hi = hi;
        const Point3D p = c.eval_point(lo);
        const Point3D q = c.eval_point(hi);
        out.single_.h[0] = {p.x, p.y, p.z, 1.0};
        out.single_.h[1] = {q.x, q.y, q.z, 1.0};
    } else {
        return std::nullopt;
    }
    out.periodic_ = domain.is_periodic() && !out.clip_;

    // Level 0 boxes, corners. A large curve without weights takes its boxes
    // and leg directions from the supporting poles (the convex hull and the
    // derivative cone of a B-spline span) and its corners from the knots.
    std::vector<Node> level;
    level.reserve((out.count_ + BLOCK - 1) / BLOCK);
    const BSplineCurve3D* spline = c.get_if<BSplineCurve3D>();
    if (spline != nullptr && out.knots_ == nullptr) {
        out.knots_ = &spline->knot_vector();
        out.poles_ = spline->poles();
        if (spline->weights()) out.weights_ = *spline->weights();
        out.starts_ = out.knots_->span_starts();
    }
    const bool from_poles =
        spline != nullptr && !out.clip_ && !spline->is_periodic() && (out.weights_.empty() || !directions);
    out.from_poles_ = from_poles;
    // Without directions a block's box is that of the poles its spans rest
    // on, a run of poles (the spans' runs follow each other and overlap or
    // touch): the same minima and maxima as the union of the spans' boxes,
    // each pole looked at once.
    const bool runs = from_poles && !directions;
    if (runs) {
        for (std::size_t i = 0; i < out.count_; i += BLOCK) {
            const std::size_t last = std::min(out.count_, i + BLOCK) - 1;
            const std::size_t begin = out.knots_->first_pole(out.starts_[out.first_span_ + i]);
            const std::size_t end = out.knots_->first_pole(out.starts_[out.first_span_ + last]) + out.degree_ + 1;
            BoundingBox3D box = BoundingBox3D::empty();
            for (std::size_t k = begin; k < end; ++k) {
                const Point3D& q = out.poles_[k];
                if (!is_finite(q.x) || !is_finite(q.y) || !is_finite(q.z)) return std::nullopt;
                box.add_else_keep(q);
            }
            level.push_back({box, BoundingBox3D::empty(), false});
        }
    }
    BezierPiece previous;
    for (std::size_t i = 0; i < (runs ? 0 : out.count_); ++i) {
        BoundingBox3D box;
        BoundingBox3D dirs;
        bool legs = false;
        if (from_poles) {
            const std::size_t first = out.knots_->first_pole(out.starts_[out.first_span_ + i]);
            box = BoundingBox3D::empty();
            dirs = BoundingBox3D::empty();
            for (std::size_t k = 0; k <= out.degree_; ++k) {
                const Point3D& q = out.poles_[first + k];
                if (!is_finite(q.x) || !is_finite(q.y) || !is_finite(q.z)) return std::nullopt;
                box.add_else_keep(q);
                if (k == 0 || !directions) continue;
                const Vector3D leg = q - out.poles_[first + k - 1];
                const double m = magnitude(leg);
                if (!(m > 0.0)) continue;
                legs = true;
                dirs.add_else_keep(Point3D{leg.x / m, leg.y / m, leg.z / m});
            }
            if (i > 0 && directions) {
                // The multiplicity of the knot that starts this span.
                const std::span<const double> flat = out.knots_->flat();
                const std::size_t s = out.starts_[out.first_span_ + i];
                std::size_t mult = 1;
                while (mult <= s && flat[s - mult] == flat[s]) ++mult;
                if (mult >= out.degree_) out.corners_.push_back(flat[s]);
            }
        } else {
            const BezierPiece p = out.piece(i);
            const PieceBounds b = PieceBounds::of(p);
            if (!b.finite) return std::nullopt;
            box = b.box;
            dirs = b.dirs;
            legs = b.legs;
            if (i > 0) {
                const Vector3D left = end_derivative(previous, true);
                const Vector3D right = end_derivative(p, false);
                const double scale = magnitude(left) + magnitude(right);
                if (!(magnitude(left - right) <= CORNER_RELATIVE * scale)) out.corners_.push_back(p.lo);
            }
            // The seam of a periodic curve: its last piece ends where the
            // first begins.
            if (out.periodic_ && directions && i + 1 == out.count_) {
                const Vector3D left = end_derivative(p, true);
                const Vector3D right = end_derivative(out.piece(0), false);
                const double scale = magnitude(left) + magnitude(right);
                if (!(magnitude(left - right) <= CORNER_RELATIVE * scale)) {
                    out.corners_.insert(out.corners_.begin(), out.piece(0).lo);
                }
            }
            previous = p;
        }
        if (i % BLOCK == 0) {
            level.push_back({box, dirs, legs});
            continue;
        }
        Node& node = level.back();
        node.box.merge_else_keep(box);
        if (legs) {
            if (node.legs) {
                node.dirs.merge_else_keep(dirs);
            } else {
                node.dirs = dirs;
            }
            node.legs = true;
        }
    }
    out.levels_.push_back(std::move(level));
    while (out.levels_.back().size() > 1) {
        const std::vector<Node>& below = out.levels_.back();
        std::vector<Node> above;
        above.reserve((below.size() + 1) / 2);
        for (std::size_t k = 0; k < below.size(); k += 2) {
            Node n = below[k];
            if (k + 1 < below.size()) {
                const Node& m = below[k + 1];
                n.box.merge_else_keep(m.box);
                if (m.legs) {
                    if (n.legs) {
                        n.dirs.merge_else_keep(m.dirs);
                    } else {
                        n.dirs = m.dirs;
                    }
                    n.legs = true;
                }
            }
            above.push_back(n);
        }
        out.levels_.push_back(std::move(above));
    }
    return out;
}

bool large_spline(const BSplineCurve3D& spline) noexcept {
    return !spline.is_periodic() && spline.pole_count() > CurvePieces::LARGE_SPANS + spline.degree();
}

namespace {

// Bezier point k of the span = the blossom at (a × (p − k), b × k), by de Boor
// on the supporting poles with the r-th argument at level r. D is the degree
// when known at compile time (0: the knot vector's).
template <std::size_t D>
void span_bezier_of_degree(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                           std::size_t s, HomogeneousPoint* out) noexcept {
    constexpr std::size_t CAP = D > 0 ? D + 1 : PIECE_CAPACITY;
    const std::size_t deg = D > 0 ? D : knots.degree();
    const std::span<const double> t = knots.flat();
    const std::size_t first = knots.first_pole(s);
    const double a = t[s];
    const double b = t[s + 1];
    std::array<H, CAP> base;
    for (std::size_t j = 0; j <= deg; ++j) {
        const Point3D& q = poles[first + j];
        const double w = weights.empty() ? 1.0 : weights[first + j];
        base[j] = {w * q.x, w * q.y, w * q.z, w};
    }
    // The de Boor ratios at a and at b, level by level, once.
    std::array<double, CAP * CAP> at_a;
    std::array<double, CAP * CAP> at_b;
    for (std::size_t r = 1; r <= deg; ++r) {
        for (std::size_t j = r; j <= deg; ++j) {
            const double lo = t[s + j - deg];
            const double width = t[s + 1 + j - r] - lo;
            at_a[r * CAP + j] = (a - lo) / width;
            at_b[r * CAP + j] = (b - lo) / width;
        }
    }
    // Point k takes p − k levels at a, then k levels at b. The levels at a
    // are the same for every point that takes them: they are done once, each
    // state kept (states[r]: after r levels, entries r .. p read later), and
    // point k continues from states[p − k].
    std::array<std::array<H, CAP>, CAP> states;  // left unset
    std::copy(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(deg + 1), states[0].begin());
    for (std::size_t r = 1; r <= deg; ++r) {
        const double* alpha = at_a.data() + r * CAP;
        for (std::size_t j = deg; j >= r; --j) states[r][j] = mix(states[r - 1][j - 1], states[r - 1][j], alpha[j]);
    }
    for (std::size_t k = 0; k <= deg; ++k) {
        const std::size_t from = deg - k;
        std::array<H, CAP> d;  // entries from .. p set
        for (std::size_t j = from; j <= deg; ++j) d[j] = states[from][j];
        for (std::size_t r = from + 1; r <= deg; ++r) {
            const double* alpha = at_b.data() + r * CAP;
            for (std::size_t j = deg; j >= r; --j) d[j] = mix(d[j - 1], d[j], alpha[j]);
        }
        out[k] = d[deg];
    }
}

// The same for a cubic, written out: the same operations in the same order.
// Without weights the weight channel is left out and set to 1, which is what
// it comes to: every ratio x lies in [0, 1], where (1 − x)·1 + x·1 rounds to
// 1, so every mix of weights 1 is 1.
template <bool Rational, class Point>
void cubic_span_bezier(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                       std::size_t s, HomogeneousPoint* out) noexcept {
    const std::span<const double> t = knots.flat();
    const std::size_t first = knots.first_pole(s);
    const double a = t[s];
    const double b = t[s + 1];
    const auto pole = [&](std::size_t j) -> Point {
        const Point3D& q = poles[first + j];
        if constexpr (Rational) {
            const double w = weights[first + j];
            return {w * q.x, w * q.y, w * q.z, w};
        } else {
            return {q.x, q.y, q.z};
        }
    };
    const auto mix = [](const Point& p, const Point& q, double x) -> Point {
        const double y = 1.0 - x;
        Point r;
        for (std::size_t c = 0; c < r.size(); ++c) r[c] = y * p[c] + x * q[c];
        return r;
    };
    const auto put = [](const Point& p) -> H {
        if constexpr (Rational) {
            return p;
        } else {
            return {p[0], p[1], p[2], 1.0};
        }
    };
    const Point p0 = pole(0);
    const Point p1 = pole(1);
    const Point p2 = pole(2);
    const Point p3 = pole(3);
    // Ratios at level r for entry j: (x − t[s + j − 3]) / (t[s + 1 + j − r] − t[s + j − 3]).
    const auto ratio = [&](double x, std::size_t r, std::size_t j) {
        const double lo = t[s + j - 3];
        const double width = t[s + 1 + j - r] - lo;
        return (x - lo) / width;
    };
    const double a11 = ratio(a, 1, 1), a12 = ratio(a, 1, 2), a13 = ratio(a, 1, 3);
    const double a22 = ratio(a, 2, 2), a23 = ratio(a, 2, 3), a33 = ratio(a, 3, 3);
    const double b11 = ratio(b, 1, 1), b12 = ratio(b, 1, 2), b13 = ratio(b, 1, 3);
    const double b22 = ratio(b, 2, 2), b23 = ratio(b, 2, 3), b33 = ratio(b, 3, 3);
    // Levels at a.
    const Point a1_3 = mix(p2, p3, a13);
    const Point a1_2 = mix(p1, p2, a12);
    const Point a1_1 = mix(p0, p1, a11);
    const Point a2_3 = mix(a1_2, a1_3, a23);
    const Point a2_2 = mix(a1_1, a1_2, a22);
    out[0] = put(mix(a2_2, a2_3, a33));
    out[1] = put(mix(a2_2, a2_3, b33));
    // Two levels at b after one at a.
    {
        const Point b2_3 = mix(a1_2, a1_3, b23);
        const Point b2_2 = mix(a1_1, a1_2, b22);
        out[2] = put(mix(b2_2, b2_3, b33));
    }
    // Three levels at b.
    const Point b1_3 = mix(p2, p3, b13);
    const Point b1_2 = mix(p1, p2, b12);
    const Point b1_1 = mix(p0, p1, b11);
    const Point b2_3 = mix(b1_2, b1_3, b23);
    const Point b2_2 = mix(b1_1, b1_2, b22);
    out[3] = put(mix(b2_2, b2_3, b33));
}

}  // namespace

void light_span_bezier(const KnotVector& knots, std::span<const Point3D> poles, std::span<const double> weights,
                       std::size_t s, HomogeneousPoint* out) noexcept {
    switch (knots.degree()) {
        case 1: span_bezier_of_degree<1>(knots, poles, weights, s, out); break;
        case 2: span_bezier_of_degree<2>(knots, poles, weights, s, out); break;
        case 3:
            if (weights.empty()) {
                cubic_span_bezier<false, std::array<double, 3>>(knots, poles, weights, s, out);
            } else {
                cubic_span_bezier<true, H>(knots, poles, weights, s, out);
            }
            break;
        default: span_bezier_of_degree<0>(knots, poles, weights, s, out);
    }
}

void CurvePieces::light_bezier(std::size_t span, BezierPiece& p) const noexcept {
    light_span_bezier(*knots_, poles_, weights_, starts_[span], p.h.data());
}

void CurvePieces::piece_into(std::size_t i, BezierPiece& out) const noexcept {
    if (light_ && !clip_) {
        const std::size_t span = first_span_ + i;
        out.degree = degree_;
        out.lo = light_lo(span);
        out.hi = light_hi(span);
        light_bezier(span, out);
        return;
    }
    out = piece(i);
}

BezierPiece CurvePieces::piece(std::size_t i) const noexcept {
    if (tree_ == nullptr && !light_) return single_;
    BezierPiece p;
    const std::size_t span = first_span_ + i;
    p.degree = degree_;
    if (light_) {
        p.lo = light_lo(span);
        p.hi = light_hi(span);
        light_bezier(span, p);
    } else {
        p.lo = tree_->breaks[span];
        p.hi = tree_->breaks[span + 1];
        const std::span<const HomogeneousPoint> net = tree_->span_bezier(span, degree_);
        for (std::size_t k = 0; k <= degree_; ++k) p.h[k] = net[k];
    }
    if (clip_ && (p.lo < lo_ || p.hi > hi_)) {
        return p.restricted(std::max(p.lo, lo_), std::min(p.hi, hi_));
    }
    return p;
}

std::array<double, 2> dot_bounds(const BoundingBox3D& dirs, const BoundingBox3D& a, const BoundingBox3D& b) noexcept {
    double lo = 0.0;
    double hi = 0.0;
    const auto axis = [&lo, &hi](double d_lo, double d_hi, double a_lo, double a_hi, double b_lo, double b_hi) {
        const double dlo = a_lo - b_hi;
        const double dhi = a_hi - b_lo;
        const double p0 = d_lo * dlo;
        const double p1 = d_lo * dhi;
        const double p2 = d_hi * dlo;
        const double p3 = d_hi * dhi;
        lo += std::min(std::min(p0, p1), std::min(p2, p3));
        hi += std::max(std::max(p0, p1), std::max(p2, p3));
    };
    axis(dirs.min.x, dirs.max.x, a.min.x, a.max.x, b.min.x, b.max.x);
    axis(dirs.min.y, dirs.max.y, a.min.y, a.max.y, b.min.y, b.max.y);
    axis(dirs.min.z, dirs.max.z, a.min.z, a.max.z, b.min.z, b.max.z);
    return {lo, hi};
}

}  // namespace tavrilon
