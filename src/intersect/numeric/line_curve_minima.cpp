#include "intersect/numeric/line_curve_minima.hpp"

#include <algorithm>
#include <cmath>

#include "intersect/numeric/bezier_spans.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/stationary_slack.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "math/newton_min_1d.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr int MAX_DEPTH = 48;
// Pieces below this fraction of the curve's size are leaves of the extrema
// search; pieces whose offsets stray less than STRAIGHT_FRACTION of their
// size from their chord are straight.
constexpr double LEAF_FRACTION = 1e-3;
constexpr double STRAIGHT_FRACTION = 1e-9;
// Offset leg cones narrower than this (cos 0.5) meet the line at most once.
constexpr double NARROW_COS = 0.8775825618903728;
constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr double NEWTON_STEP_TOLERANCE = 1e-14;
constexpr double SECOND_ORDER_SLACK = 1e-6;
// The second derivative of the squared offset, relative to the curve's
// speed squared, above which a minimum is isolated (a crossing at more than
// about 1e-3 radians, a minimum bending clearly away).
constexpr double ISOLATION = 1e-6;

// Offsets from the line through `origin` along the unit `axis`.
struct Offset {
    Point3D origin;
    Vector3D axis;

    Vector3D of_point(Point3D x) const noexcept {
        const Vector3D w = x - origin;
        return w - dot(w, axis) * axis;
    }
    Vector3D of_vector(Vector3D v) const noexcept { return v - dot(v, axis) * axis; }
};

// Valleys along the line, anchored on the curve's base parameter.
struct LineValleys {
    const CurveArg& line;
    const Straight& straight;
    const CurveEvaluator& curve;
    const ParamDomain& domain;

    double probe(const CurveCurveExtremum& k, double f, double, double dt) const {
        const Point3D p = curve.point(k.second_param + f * dt);
        return magnitude(p - line.eval_point(straight.parameter_of(p)));
    }
    double first_difference(double s, double sk) const noexcept { return s - sk; }
    double second_difference(double t, double tk) const noexcept { return domain.difference(t, tk); }

    ValleyAnchor anchor(const CurveCurveExtremum& k) const {
        const double tb = domain.base();
        const Point3D q = curve.point(tb);
        const double sb = straight.parameter_of(q);
        const double db = magnitude(q - line.eval_point(sb));
        return {{sb, tb, db}, sb - k.first_param, domain.difference(tb, k.second_param), rounding_of(reach_of(q), db)};
    }
};

// Parameter intervals of the curve where its distance to the line may have a
// local minimum: pieces of its offsets from the line (a Bezier piece of the
// same degree and weights, whose control points are the offsets of the
// curve's) halved down to leaves. Dropped: in Crossings mode a piece whose
// offsets keep farther than confusion from the line, in Extrema mode one
// whose squared offset is monotone (the offsets' leg cone dotted with their
// box keeps one sign; a minimum at its end is a corner's or an end's).
class OffsetSearch {
public:
    OffsetSearch(const Offset& offset, SeedMode mode, double confusion, double leaf)
        : offset_(offset), mode_(mode), c_(confusion), leaf_(leaf) {}

    void piece(const BezierPiece& p, std::vector<Bounds1D>& out) {
        BezierPiece q = p;
        for (std::size_t i = 0; i <= p.degree; ++i) {
            const HomogeneousPoint& h = p.h[i];
            const Vector3D r = offset_.of_vector(Vector3D{h[0], h[1], h[2]} - h[3] * (offset_.origin - Point3D{}));
            q.h[i] = {r.x, r.y, r.z, h[3]};
        }
        search(q, out, 0);
    }

private:
    void search(const BezierPiece& q, std::vector<Bounds1D>& out, int depth) {
        const PieceBounds b = PieceBounds::of(q, mode_ == SeedMode::Extrema);
        const BoundingBox3D origin{};
        bool leaf = depth >= MAX_DEPTH;
        if (mode_ == SeedMode::Crossings) {
            if (b.box.gap(origin) > c_) return;
            leaf = leaf || (b.spread == 0.0 && (b.deviation <= c_ || b.cos_spread > NARROW_COS));
        } else {
            if (b.legs) {
                const std::array<double, 2> d = dot_bounds(b.dirs, b.box, origin);
                if (d[0] > 0.0 || d[1] < 0.0) return;
            }
            const double size = b.diagonal();
            leaf = leaf || size <= leaf_ || (b.spread == 0.0 && b.deviation <= STRAIGHT_FRACTION * size);
        }
        if (leaf) {
            out.push_back({q.lo, q.hi});
            return;
        }
        BezierPiece low;
        BezierPiece high;
        q.halve(low, high);
        search(low, out, depth + 1);
        search(high, out, depth + 1);
    }

    const Offset& offset_;
    SeedMode mode_;
    double c_;
    double leaf_;
};

// Newton can stop short of the zero slope inside its range: its step falls
// below its threshold where the curve is fast, or the rounding of the squared
// offset (taken from coordinates far larger than the offset) hides the last
// decrease. The slope's sign change within `reach` of t (inside `range`) is
// bisected; t when there is none. Kept out of line: it runs rarely.
TAVRILON_NOINLINE double settle_offset_slope(const CurveEvaluator& eq, const Offset& offset, double t, Bounds1D range,
                                             double reach) {
    const auto slope = [&](double x) {
        const CurveJet k = eq.point_tangent(x);
        return dot(k.first, offset.of_point(k.point));
    };
    return settle_slope(slope, t, range.lo, range.hi, reach / (std::abs(t) + 1.0));
}

}  // namespace

std::optional<std::vector<CurveCurveExtremum>> line_curve_minima(const CurveArg& line, const Straight& straight,
                                                                 const CurveArg& curve, const SearchedCurve& curve_form,
                                                                 const Tolerance& tol, SeedMode mode) {
    const CurveArg& ic = curve_form.arg();
    const ParamDomain idc = curve_form.is_image() ? ParamDomain::of(ic) : curve_form.domain();
    const std::optional<CurvePieces> pc = CurvePieces::of(ic, idc, mode == SeedMode::Extrema);
    if (!pc || pc->size() == 0) return std::nullopt;

    const Vector3D v = straight.direction;
    const double speed = magnitude(v);
    const Offset offset{straight.origin, Vector3D{v.x / speed, v.y / speed, v.z / speed}};
    const double c = tol.confusion;
    const ParamDomain& domain = curve_form.domain();
    const std::optional<Bounds1D> bounds = domain.search_bounds();
    const CurveEvaluator eq(curve);
    const auto objective = [&](double t) {
        const CurveJet j = eq.jet(t);
        const Vector3D r = offset.of_point(j.point);
        return Jet1D{0.5 * squared_magnitude(r), dot(j.first, r),
                     dot(j.second, r) + squared_magnitude(offset.of_vector(j.first))};
    };
    // Minima where the distance is clearly convex along the curve stand
    // alone; the others may lie in a flat valley and are merged.
    std::vector<CurveCurveExtremum> isolated;
    std::vector<CurveCurveExtremum> flat;
    const auto add = [&](double t, bool alone) {
        const Point3D p = eq.point(t);
        const double s = straight.parameter_of(p);
        (alone ? isolated : flat).push_back({s, t, magnitude(p - line.eval_point(s))});
    };
    if (!(c * 0.0 >= 0.0)) return flat;

    // Each start within its piece, then (stopped on a side of the piece
    // inside the domain) over the whole domain: a minimum is free (zero
    // slope, not concave) or lies against an end of the domain.
    std::vector<Bounds1D> leaves;
    OffsetSearch search(offset, mode, c, LEAF_FRACTION * magnitude(pc->levels().back()[0].box.diagonal()));
    for (std::size_t i = 0; i < pc->size(); ++i) search.piece(pc->piece(i), leaves);
    for (const Bounds1D& leaf : leaves) {
        // A side of the piece inside the domain is taken one step inside it:
        // on a knot the curve is evaluated on the span that starts there,
        // whose derivative past a corner would hold Newton on that side.
        const bool inner_lo = !bounds || curve_form.to_curve(leaf.lo) > bounds->lo;
        const bool inner_hi = !bounds || curve_form.to_curve(leaf.hi) < bounds->hi;
        double lo = curve_form.to_curve(leaf.lo);
        double hi = curve_form.to_curve(leaf.hi);
        if (inner_lo) lo = std::nextafter(lo, hi);
        if (inner_hi) hi = std::nextafter(hi, lo);
        // The middle of the piece in the image's parameter.
        const double start = std::clamp(curve_form.to_curve(leaf.lo + 0.5 * (leaf.hi - leaf.lo)), lo, hi);
        Bounds1D range{lo, hi};
        double t = newton_min_1d(objective, start, range, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
        if ((t <= lo && inner_lo) || (t >= hi && inner_hi)) {
            t = newton_min_1d(objective, t, bounds, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
            range = bounds.value_or(Bounds1D{-INFINITY, INFINITY});
        }
        t = domain.wrap(t);
        if (!is_finite(t)) continue;
        CurveJet j = eq.jet(t);
        Vector3D r = offset.of_point(j.point);
        if (mode == SeedMode::Crossings && !(magnitude(r) <= c)) continue;
        double m = dot(j.first, r);
        // In the extrema search the first-order test's slack is a share of
        // the distance, never beyond confusion.
        const auto slack = [&] {
            if (mode != SeedMode::Extrema) return c;
            const Point3D foot = j.point - offset.of_point(j.point);
            return first_order_margin(c, std::max(reach_of(j.point), reach_of(foot)), magnitude(r));
        };
        if (!(std::abs(m) <= slack() * magnitude(j.first)) && t > range.lo && t < range.hi) {
            const double q = dot(j.second, r) + squared_magnitude(offset.of_vector(j.first));
            if (q > 0.0) {
                t = domain.wrap(settle_offset_slope(eq, offset, t, range, 2.0 * std::abs(m) / q));
                j = eq.jet(t);
                r = offset.of_point(j.point);
                m = dot(j.first, r);
            }
        }
        const bool free = std::abs(m) <= slack() * magnitude(j.first);
        if (!free && !(bounds && ((t <= bounds->lo && m > 0.0) || (t >= bounds->hi && m < 0.0)))) continue;
        const double bend = dot(j.second, r);
        const double sideways = squared_magnitude(offset.of_vector(j.first));
        const double q = bend + sideways;
        if (free) {
            // min(q, 0) with slack relative to both terms, so that a flat valley
            // (q ≈ 0 by cancellation) survives rounding.
            if (!(q / 2.0 - std::sqrt(q * q / 4.0) >= -SECOND_ORDER_SLACK * (std::abs(bend) + sideways))) continue;
        } else if (q != q) {
            continue;
        }
        add(t, !free || q > ISOLATION * (std::abs(bend) + squared_magnitude(j.first)));
    }

    // The finite ends of the domain and the curve's corners (in its own
    // parameter), each with whether the curve has a side below and above it:
    // the offset may not fall on either side.
    if (mode == SeedMode::Extrema) {
        const auto corner = [&](double t, bool left, bool right) {
            const Point3D p = eq.point(t);
            const Vector3D r = offset.of_point(p);
            const double slack = first_order_margin(tol.confusion, std::max(reach_of(p), reach_of(p - r)),
                                                    magnitude(r));
            bool minimum = true;
            if (left) {
                const double below = domain.is_periodic() && t == domain.start()
                                         ? std::nextafter(domain.start() + domain.period(), t)
                                         : std::nextafter(t, -INFINITY);
                const Vector3D d = eq.point_tangent(below).first;
                minimum = minimum && dot(d, r) <= slack * magnitude(d);
            }
            if (right) {
                const Vector3D d = eq.point_tangent(t).first;
                minimum = minimum && dot(d, r) >= -slack * magnitude(d);
            }
            if (minimum) add(t, true);
        };
        for (const double e : domain.finite_ends()) corner(e, e > domain.lo(), e < domain.hi());
        for (const double k : pc->corners()) corner(domain.wrap(curve_form.to_curve(k)), true, true);
    }
    // One of each run of isolated minima that agree within `parametric` or
    // whose points on the curve lie within confusion of the run's first.
    std::stable_sort(isolated.begin(), isolated.end(), [](const CurveCurveExtremum& x, const CurveCurveExtremum& y) {
        return x.second_param < y.second_param;
    });
    std::vector<CurveCurveExtremum> out = merge_valleys(LineValleys{line, straight, eq, domain}, std::move(flat), tol);
    for (std::size_t i = 0; i < isolated.size();) {
        std::size_t best = i;
        std::size_t j = i + 1;
        const double reach = (std::abs(isolated[i].second_param) + 1.0) * tol.parametric;
        const Point3D first = eq.point(isolated[i].second_param);
        for (; j < isolated.size() && (isolated[j].second_param - isolated[i].second_param <= reach ||
                                       distance(eq.point(isolated[j].second_param), first) <= c);
             ++j) {
            if (total_order_less(isolated[j].distance, isolated[best].distance)) best = j;
        }
        out.push_back(isolated[best]);
        i = j;
    }
    return out;
}

}  // namespace tavrilon
