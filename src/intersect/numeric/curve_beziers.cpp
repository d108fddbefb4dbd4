#include "intersect/numeric/curve_beziers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "bspline/de_casteljau.hpp"
#include "bspline/degree_loop.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

using H = HomogeneousPoint;

constexpr double CORNER_RELATIVE = 1e-9;

// The one-sided derivative direction at an end of a piece (per unit of the
// piece's own [0, 1]): the first or last nonzero leg, scaled by the weights.
Vector3D end_derivative(const Bezier& p, bool at_end) {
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

double BezierBounds::diagonal() const noexcept { return magnitude(box.diagonal()); }

namespace {

// The bounds with the degree N known at compile time (0: the piece's own).
template <std::size_t N>
BezierBounds bounds_of(const Bezier& piece, bool directions) noexcept {
    constexpr std::size_t CAP = N > 0 ? N + 1 : BEZIER_CAPACITY;
    BezierBounds b;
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
        finite = finite && piece.h[i][3] > 0.0 && is_finite(pts[i]);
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
    std::array<double, CAP> length;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3D leg = pts[i + 1] - pts[i];
        const double m = magnitude(leg);
        length[i] = m;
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
    b.end_leg = n > 0 ? std::min(length[0], length[n - 1]) : 0.0;
    return b;
}

}  // namespace

BezierBounds BezierBounds::of(const Bezier& piece, bool directions) noexcept {
    return basis::with_degree<3>(piece.degree,
                                 [&](auto d) { return bounds_of<basis::fixed_count<decltype(d)>>(piece, directions); });
}

namespace {

// Node `into` widened by `other`: the union of their boxes and, where either
// has legs, of their leg direction boxes.
TAVRILON_FORCE_INLINE void merge(CurveBeziers::Node& into, const CurveBeziers::Node& other) noexcept {
    into.box.merge_else_keep(other.box);
    if (other.legs) {
        if (into.legs) {
            into.dirs.merge_else_keep(other.dirs);
        } else {
            into.dirs = other.dirs;
        }
        into.legs = true;
    }
}

// Whether the one-sided derivatives from the left and from the right differ:
// the curve turns there.
TAVRILON_FORCE_INLINE bool turns(const Vector3D& left, const Vector3D& right) noexcept {
    const double scale = magnitude(left) + magnitude(right);
    return !(magnitude(left - right) <= CORNER_RELATIVE * scale);
}

// Whether a curve without weights turns at a knot of multiplicity equal to
// its degree p, where it passes through pole k: the one-sided derivatives
// there are p·(P[k] − P[k−1]) / (t[k+p] − t[k]) and p·(P[k+1] − P[k]) /
// (t[k+p+1] − t[k+1]) (the poles of the derivative curve on either side).
TAVRILON_FORCE_INLINE bool turns_at_pole(std::span<const Point3D> poles, std::span<const double> flat,
                                         std::size_t degree, std::size_t k) noexcept {
    const double p = static_cast<double>(degree);
    const Vector3D left = (p / (flat[k + degree] - flat[k])) * (poles[k] - poles[k - 1]);
    const Vector3D right = (p / (flat[k + degree + 1] - flat[k + 1])) * (poles[k + 1] - poles[k]);
    return turns(left, right);
}

// Span i's node added to its block of level 0.
TAVRILON_FORCE_INLINE void add_to_level(std::vector<CurveBeziers::Node>& level, std::size_t i,
                                        const CurveBeziers::Node& node) {
    if (i % CurveBeziers::BLOCK == 0) {
        level.push_back(node);
    } else {
        merge(level.back(), node);
    }
}

}  // namespace

// The parts of `of`, each written out in it (it runs once per curve of a query).
TAVRILON_FORCE_INLINE bool CurveBeziers::take_spline(const BSplineCurve3D& spline, double lo, double hi, bool trimmed) {
    if (spline.degree() + 1 > BEZIER_CAPACITY) return false;
    const auto [blo, bhi] = spline.bounds();
    if (lo < blo || hi > bhi) return false;
    degree_ = spline.degree();
    knots_ = &spline.knot_vector();
    poles_ = spline.poles();
    if (spline.weights()) weights_ = *spline.weights();
    starts_ = knots_->span_starts();
    const std::vector<double>* breaks_ptr = nullptr;
    std::vector<double> light_breaks;  // a large trimmed curve's, for the search below
    if (large_spline(spline)) {
        light_ = true;
        if (trimmed) light_breaks = knots_->breaks();
        breaks_ptr = &light_breaks;
    } else {
        tree_ = &spline.span_tree();
        breaks_ptr = &tree_->breaks;
    }
    const std::vector<double>& breaks = *breaks_ptr;
    const std::size_t spans = light_ ? starts_.size() : breaks.size() - 1;
    std::size_t first = 0;
    std::size_t last = spans;
    if (trimmed) {
        first = static_cast<std::size_t>(std::upper_bound(breaks.begin(), breaks.end(), lo) - breaks.begin());
        first = first == 0 ? 0 : first - 1;
        first = std::min(first, spans - 1);
        last = static_cast<std::size_t>(std::lower_bound(breaks.begin(), breaks.end(), hi) - breaks.begin());
        last = std::clamp<std::size_t>(last, first + 1, spans);
        clip_ = true;
    }
    first_span_ = first;
    count_ = last - first;
    lo_ = lo;
    hi_ = hi;
    return true;
}

TAVRILON_FORCE_INLINE void CurveBeziers::take_segment(const Curve3D& line, double lo, double hi) {
    degree_ = 1;
    count_ = 1;
    single_.degree = 1;
    single_.lo = lo;
    single_.hi = hi;
    const Point3D p = line.eval_point(lo);
    const Point3D q = line.eval_point(hi);
    single_.h[0] = {p.x, p.y, p.z, 1.0};
    single_.h[1] = {q.x, q.y, q.z, 1.0};
}

TAVRILON_FORCE_INLINE bool CurveBeziers::box_pole_runs(std::vector<Node>& level) const {
    for (std::size_t i = 0; i < count_; i += BLOCK) {
        const std::size_t last = std::min(count_, i + BLOCK) - 1;
        const std::size_t begin = knots_->first_pole(starts_[first_span_ + i]);
        const std::size_t end = knots_->first_pole(starts_[first_span_ + last]) + degree_ + 1;
        BoundingBox3D box = BoundingBox3D::empty();
        for (std::size_t k = begin; k < end; ++k) {
            const Point3D& q = poles_[k];
            if (!is_finite(q)) return false;
            box.add_else_keep(q);
        }
        level.push_back({box, BoundingBox3D::empty(), false});
    }
    return true;
}

TAVRILON_FORCE_INLINE bool CurveBeziers::box_spans_by_poles(std::vector<Node>& level) {
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t first = knots_->first_pole(starts_[first_span_ + i]);
        Node node{BoundingBox3D::empty(), BoundingBox3D::empty(), false};
        for (std::size_t k = 0; k <= degree_; ++k) {
            const Point3D& q = poles_[first + k];
            if (!is_finite(q)) return false;
            node.box.add_else_keep(q);
            if (k == 0) continue;
            const Vector3D leg = q - poles_[first + k - 1];
            const double m = magnitude(leg);
            if (!(m > 0.0)) continue;
            node.legs = true;
            node.dirs.add_else_keep(Point3D{leg.x / m, leg.y / m, leg.z / m});
        }
        add_to_level(level, i, node);
    }
    corners_from_knots();
    return true;
}

// A span starts at a corner where its knot's multiplicity exceeds the degree,
// or equals it and the curve turns at the pole it passes through there.
TAVRILON_FORCE_INLINE void CurveBeziers::corners_from_knots() {
    const std::span<const double> flat = knots_->flat();
    for (std::size_t i = 1; i < count_; ++i) {
        const std::size_t s = starts_[first_span_ + i];
        std::size_t mult = 1;
        while (mult <= s && flat[s - mult] == flat[s]) ++mult;
        if (mult > degree_ || (mult == degree_ && turns_at_pole(poles_, flat, degree_, knots_->first_pole(s)))) {
            corners_.push_back(flat[s]);
        }
    }
}

TAVRILON_FORCE_INLINE bool CurveBeziers::box_spans_by_beziers(std::vector<Node>& level, bool directions) {
    // The searches that read the tree's directions read each piece's bounds
    // too; a large curve's are not kept (its pieces are converted on demand).
    const bool keep = directions && !light_;
    if (keep) bounds_.reserve(count_);
    Vector3D previous_end{};
    for (std::size_t i = 0; i < count_; ++i) {
        const Bezier p = bezier(i);
        const BezierBounds b = BezierBounds::of(p);
        if (!b.finite) return false;
        if (i > 0 && turns(previous_end, end_derivative(p, false))) corners_.push_back(p.lo);
        // The seam of a periodic curve: its last piece ends where the first begins.
        if (periodic_ && directions && i + 1 == count_ &&
            turns(end_derivative(p, true), end_derivative(bezier(0), false))) {
            corners_.insert(corners_.begin(), bezier(0).lo);
        }
        if (i + 1 < count_) previous_end = end_derivative(p, true);
        add_to_level(level, i, {b.box, b.dirs, b.legs});
        if (keep) bounds_.push_back(b);
    }
    return true;
}

TAVRILON_FORCE_INLINE void CurveBeziers::build_levels() {
    while (levels_.back().size() > 1) {
        const std::vector<Node>& below = levels_.back();
        std::vector<Node> above;
        above.reserve((below.size() + 1) / 2);
        for (std::size_t k = 0; k < below.size(); k += 2) {
            Node n = below[k];
            if (k + 1 < below.size()) merge(n, below[k + 1]);
            above.push_back(n);
        }
        levels_.push_back(std::move(above));
    }
}

std::optional<CurveBeziers> CurveBeziers::of(const CurveArg& curve, const ParamDomain& domain, bool directions,
                                             bool legs) {
    CurveBeziers out;
    const Curve3D& c = curve.curve();
    const auto [lo, hi] = curve.bounds();
    if (!is_finite(lo) || !is_finite(hi) || !(lo < hi)) return std::nullopt;
    const bool trimmed = std::holds_alternative<TrimmedCurve3D>(curve.variant());
    const BSplineCurve3D* spline = c.get_if<BSplineCurve3D>();
    if (spline != nullptr) {
        if (!out.take_spline(*spline, lo, hi, trimmed)) return std::nullopt;
    } else if (trimmed && c.get_if<Line3D>() != nullptr) {
        out.take_segment(c, lo, hi);
    } else {
        return std::nullopt;
    }
    out.periodic_ = domain.is_periodic() && !out.clip_;

    // Level 0 boxes, corners. A large curve without weights takes its boxes
    // and leg directions from the supporting poles (the convex hull and the
    // derivative cone of a B-spline span) and its corners from the knots.
    // Without directions a block's box is that of the poles its spans rest
    // on, a run of poles (the spans' runs follow each other and overlap or
    // touch): the same minima and maxima as the union of the spans' boxes,
    // each pole looked at once.
    std::vector<Node> level;
    level.reserve((out.count_ + BLOCK - 1) / BLOCK);
    out.from_poles_ = spline != nullptr && !out.clip_ && !spline->is_periodic() &&
                      (out.weights_.empty() || !directions);
    bool boxed = false;
    if (!out.from_poles_) {
        boxed = out.box_spans_by_beziers(level, directions);
    } else if (directions && legs) {
        boxed = out.box_spans_by_poles(level);
    } else {
        boxed = out.box_pole_runs(level);
        if (boxed && directions) out.corners_from_knots();
    }
    if (!boxed) return std::nullopt;
    out.levels_.push_back(std::move(level));
    out.build_levels();
    return out;
}

bool large_spline(const BSplineCurve3D& spline) noexcept {
    return !spline.is_periodic() && spline.pole_count() > CurveBeziers::LARGE_SPANS + spline.degree();
}

// Only the degree + 1 points in use are written, not the whole piece.
void CurveBeziers::bezier_into(std::size_t i, Bezier& out) const noexcept {
    if (light_ && !clip_) {
        span_piece_into(*knots_, poles_, weights_, starts_[first_span_ + i], out);
        return;
    }
    if (tree_ == nullptr && !light_) {
        out.lo = single_.lo;
        out.hi = single_.hi;
        out.degree = single_.degree;
        for (std::size_t k = 0; k <= single_.degree; ++k) out.h[k] = single_.h[k];
        return;
    }
    const std::size_t span = first_span_ + i;
    out.degree = degree_;
    if (light_) {
        span_piece_into(*knots_, poles_, weights_, starts_[span], out);
    } else {
        out.lo = tree_->breaks[span];
        out.hi = tree_->breaks[span + 1];
        const std::span<const HomogeneousPoint> net = tree_->span_bezier(span, degree_);
        for (std::size_t k = 0; k <= degree_; ++k) out.h[k] = net[k];
    }
    if (clip_ && (out.lo < lo_ || out.hi > hi_)) out = out.restricted(std::max(out.lo, lo_), std::min(out.hi, hi_));
}

Bezier CurveBeziers::bezier(std::size_t i) const noexcept {
    Bezier p;
    bezier_into(i, p);
    return p;
}

double CurveBeziers::bezier_lo(std::size_t i) const noexcept {
    if (tree_ == nullptr && !light_) return single_.lo;
    const std::size_t span = first_span_ + i;
    const double lo = light_ ? knots_->flat()[starts_[span]] : tree_->breaks[span];
    // As bezier() clips it.
    return clip_ ? std::max(lo, lo_) : lo;
}

double CurveBeziers::bezier_hi(std::size_t i) const noexcept {
    if (tree_ == nullptr && !light_) return single_.hi;
    const std::size_t span = first_span_ + i;
    const double hi = light_ ? knots_->flat()[starts_[span] + 1] : tree_->breaks[span + 1];
    return clip_ ? std::min(hi, hi_) : hi;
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

Bezier raised_bezier(const Bezier& p, std::size_t degree) noexcept {
    Bezier out = p;
    for (std::size_t n = p.degree; n < std::min(degree, BEZIER_CAPACITY - 1); ++n) {
        // Degree n to n + 1: q_i = (i / (n + 1))·p_{i−1} + (1 − i / (n + 1))·p_i.
        const Bezier low = out;
        const double dn = static_cast<double>(n + 1);
        for (std::size_t i = 0; i <= n + 1; ++i) {
            const double f = static_cast<double>(i) / dn;
            for (std::size_t c = 0; c < 4; ++c) {
                const double before = i > 0 ? low.h[i - 1][c] : 0.0;
                const double here = i <= n ? low.h[i][c] : 0.0;
                out.h[i][c] = f * before + (1.0 - f) * here;
            }
        }
        out.degree = n + 1;
    }
    return out;
}

}  // namespace tavrilon
