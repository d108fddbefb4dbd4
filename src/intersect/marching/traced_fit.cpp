#include "intersect/marching/traced_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "curves/bspline/bspline_editing.hpp"
#include "intersect/marching/crossing_check.hpp"
#include "intersect/marching/curve_direction.hpp"
#include "intersect/marching/walk_points.hpp"
#include "values/fp.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// Rounds of checking and splitting spans before the fit is taken as it is.
constexpr std::size_t MAX_ROUNDS = 8;
// The share of the confusion that a checked fit and the knots removed from
// it may move the curve off the meeting curve together.
constexpr double REMOVAL_SHARE = 0.8;
// Parameters closer than this share of the length are merged.
constexpr double PARAMETER_RESOLUTION = 1e-12;
// Points of a chain where the surfaces are checked to cross.
constexpr std::size_t TOUCH_PROBES = 5;
// A passing fit is checked again this share of each span from its ends.
constexpr double QUARTER = 0.25;
// A spline this share of the fit tolerance from the Hermite arc of a span's
// ends follows the curve as that does.
constexpr double HERMITE_SHARE = 1.0;

// A tridiagonal system: row r holds sub[r] (column r − 1), diag[r] and
// sup[r] (column r + 1).
struct Tridiagonal {
    std::vector<double> sub;
    std::vector<double> diag;
    std::vector<double> sup;

    explicit Tridiagonal(std::size_t n) : sub(n, 0.0), diag(n, 0.0), sup(n, 0.0) {}
};

// Elimination without pivoting, which the collocation matrices of splines
// (totally positive) do not need. False on a zero pivot.
template <class T>
bool solve_tridiagonal(Tridiagonal m, std::vector<T>& rhs) {
    const std::size_t n = rhs.size();
    for (std::size_t r = 1; r < n; ++r) {
        if (!(std::abs(m.diag[r - 1]) > 0.0)) return false;
        const double f = m.sub[r] / m.diag[r - 1];
        m.diag[r] -= f * m.sup[r - 1];
        rhs[r] = rhs[r] - rhs[r - 1] * f;
    }
    if (!(std::abs(m.diag[n - 1]) > 0.0)) return false;
    rhs[n - 1] = rhs[n - 1] * (1.0 / m.diag[n - 1]);
    for (std::size_t r = n - 1; r-- > 0;) rhs[r] = (rhs[r] - rhs[r + 1] * m.sup[r]) * (1.0 / m.diag[r]);
    return true;
}

// The same with the corners: sub[0] in column n − 1 and sup[n − 1] in column 0
// (Sherman-Morrison on the tridiagonal part).
bool solve_cyclic(const Tridiagonal& m, std::vector<Vector3D>& rhs) {
    const std::size_t n = rhs.size();
    const double beta = m.sub[0];
    const double alpha = m.sup[n - 1];
    const double gamma = -m.diag[0];
    if (!(std::abs(gamma) > 0.0)) return false;
    Tridiagonal t = m;
    t.sub[0] = 0.0;
    t.sup[n - 1] = 0.0;
    t.diag[0] -= gamma;
    t.diag[n - 1] -= alpha * beta / gamma;
    std::vector<double> z(n, 0.0);
    z[0] = gamma;
    z[n - 1] = alpha;
    if (!solve_tridiagonal(t, rhs) || !solve_tridiagonal(t, z)) return false;
    const double denominator = 1.0 + z[0] + beta * z[n - 1] / gamma;
    if (!(std::abs(denominator) > 0.0)) return false;
    const Vector3D fact = (rhs[0] + rhs[n - 1] * (beta / gamma)) * (1.0 / denominator);
    for (std::size_t r = 0; r < n; ++r) rhs[r] = rhs[r] - fact * z[r];
    return true;
}

Vector3D as_vector(Point3D p) noexcept { return {p.x, p.y, p.z}; }
Point3D as_point(Vector3D v) noexcept { return {v.x, v.y, v.z}; }

// Knot j, counted from node 0, of the flat knot sequence of a spline through
// nodes at parameters u: round a loop node i is knot i, the knots repeating
// by whole periods; on an arc (clamped) the end nodes' parameters repeat
// beyond either end.
TAVRILON_FORCE_INLINE double flat_knot(std::span<const double> u, std::ptrdiff_t j, bool closed) noexcept {
    const auto count = static_cast<std::ptrdiff_t>(u.size());
    if (!closed) return u[static_cast<std::size_t>(j < 0 ? 0 : (j >= count ? count - 1 : j))];
    const std::ptrdiff_t turns = (j >= 0 ? j : j - count + 1) / count;
    return u[static_cast<std::size_t>(j - turns * count)] + static_cast<double>(turns);
}

// The three non-zero cubic basis values at the simple knot t[j] of a flat
// knot sequence t (given as a function of the index): those of the basis
// functions starting at t[j - 3], t[j - 2] and t[j - 1].
template <class Knot>
std::array<double, 3> knot_row(Knot&& t, std::ptrdiff_t j) noexcept {
    const double before = t(j) - t(j - 1);
    const double after = t(j + 1) - t(j);
    const double first = after * after / ((t(j + 1) - t(j - 2)) * (t(j + 1) - t(j - 1)));
    const double last = before * before / ((t(j + 2) - t(j - 1)) * (t(j + 1) - t(j - 1)));
    return {first, 1.0 - first - last, last};
}

// The spans of a spline made by spline_through from the same parameters,
// evaluated by de Boor's algorithm on its own knots: the span is known, so
// nothing is looked up, and the cubic case costs a fraction of a general
// evaluation.
class SpanCubics {
public:
    SpanCubics(std::span<const Point3D> poles, std::span<const double> parameters, bool closed) noexcept
        : poles_(poles), u_(parameters), closed_(closed) {}

    // The point at parameter x of span k: from node k to node k + 1 (round
    // to node 0 on a loop's last span).
    TAVRILON_FORCE_INLINE Point3D at(std::size_t k, double x) const noexcept {
        const auto first = static_cast<std::ptrdiff_t>(k) - 2;
        std::array<double, 6> t{};
        // The loop written out for a loop and for an arc apart.
        const auto knots = [&](auto closed) TAVRILON_LAMBDA_INLINE {
            for (std::ptrdiff_t q = 0; q < 6; ++q) t[static_cast<std::size_t>(q)] = flat_knot(u_, first + q, closed);
        };
        closed_ ? knots(std::true_type{}) : knots(std::false_type{});
        // Poles k .. k + 3 (round the period on a loop) carry span k.
        const auto pole = [&](std::size_t q) { return as_vector(poles_[closed_ ? (k + q) % u_.size() : k + q]); };
        std::array<Vector3D, 4> d{pole(0), pole(1), pole(2), pole(3)};
        for (std::size_t r = 1; r <= 3; ++r) {
            for (std::size_t i = 3; i >= r; --i) {
                const double lo = t[i - 1];
                const double a = (x - lo) / (t[i + 3 - r] - lo);
                d[i] = d[i - 1] * (1.0 - a) + d[i] * a;
            }
        }
        return as_point(d[3]);
    }

    // The same kept out of line, for the checks made less often (a quarter
    // of each span from its ends): only the hot check of the traced points
    // has the evaluation inlined.
    TAVRILON_NOINLINE Point3D at_by_call(std::size_t k, double x) const noexcept { return at(k, x); }

private:
    std::span<const Point3D> poles_;
    std::span<const double> u_;
    bool closed_;
};

// Periodic parameters made continuous along the chain.
void unwrap(std::vector<TracedPoint>& points, const MarchLimits& limits) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
            const double period = limits.period[k];
            if (!(period > 0.0)) continue;
            const double turns = std::round((points[i - 1].at[k] - points[i].at[k]) / period);
            points[i].at[k] += turns * period;
        }
    }
}

// Consecutive points closer than `apart` merged: a corner kept over any
// other point, a node over a check point, an arc's end points kept; the two
// halves of a corner both stay. For a loop also the last against the first.
// The first and last points of an arc are nodes.
std::vector<TracedPoint> distinct_points(const std::vector<TracedPoint>& points, bool closed, double apart) {
    std::vector<TracedPoint> out;
    out.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TracedPoint& p = points[i];
        const bool last = !closed && i + 1 == points.size();
        if (out.empty() || distance(out.back().point, p.point) > apart || (p.corner && out.back().corner)) {
            out.push_back(p);
        } else if (!out.back().corner && out.size() > 1 && (last || p.corner || (p.node && !out.back().node))) {
            out.back() = p;
        }
    }
    while (closed && out.size() > 1 && !out.back().corner && distance(out.back().point, out.front().point) <= apart) {
        out.pop_back();
    }
    if (!out.empty()) {
        out.front().node = true;
        if (!closed) out.back().node = true;
    }
    return out;
}

// The spline of one smooth run with its estimated length.
struct FittedRun {
    BSplineCurve3D curve;
    double length;
};

// Whether the surfaces touch rather than cross along most of the chain: at
// up to TOUCH_PROBES of its points spread along it (at the middles of equal
// shares), the crossing check fails (or the curve has no direction there)
// at more than half.
bool touching_along(const std::vector<TracedPoint>& points, const Surface& a, const Surface& b,
                    const MarchLimits& limits) {
    const std::size_t n = points.size();
    if (n == 0) return false;
    const std::size_t probes = std::min<std::size_t>(n, TOUCH_PROBES);
    std::size_t touching = 0;
    for (std::size_t i = 0; i < probes; ++i) {
        // Inside the chain: its ends often lie on an edge of a surface.
        const TracedPoint& p = points[(2 * i + 1) * n / (2 * probes)];
        const SurfaceD1 da = a.eval_d1(p.at[0], p.at[1]);
        const SurfaceD1 db = b.eval_d1(p.at[2], p.at[3]);
        const std::optional<CurveDirection> t = curve_direction(da, db, limits.angular);
        if (!t || !crosses_at(a, b, p.at, da, db, *t, limits)) ++touching;
    }
    return 2 * touching > probes;
}

// The curve with the knots removed that it can lose while moving no more
// than `allowed` (where the checks leave room): a straight or gently bent
// stretch needs fewer poles than its walk took steps.
BSplineCurve3D without_spare_knots(const BSplineCurve3D& curve, double allowed) {
    if (!(allowed > 0.0)) return curve;
    const std::span<const double> knots = curve.knots();
    if (knots.size() < 3) return curve;
    const std::vector<double> inner(knots.begin() + 1, knots.end() - 1);
    auto removed = remove_knots(curve, inner, allowed);
    if (!removed) return curve;
    return std::move(removed->first);
}

// The first and last points of a run are nodes; a loop with too few nodes
// for a periodic spline becomes an arc back to its first point. Returns
// whether the run is still a loop.
bool with_end_nodes(std::vector<TracedPoint>& seq, bool closed) {
    std::size_t node_count = 0;
    for (const TracedPoint& p : seq) node_count += p.node ? 1 : 0;
    seq.front().node = true;
    if (!closed) seq.back().node = true;
    if (closed && node_count < 4) {
        // Too few nodes for a periodic spline: an arc back to the first point.
        for (TracedPoint& p : seq) p.node = true;
        closed = seq.size() >= 4;
        if (!closed && !seq.empty()) seq.push_back(seq.front());
    }
    return closed;
}

// Arc lengths along every point; for a loop one more, back to the first.
void arc_lengths(const std::vector<TracedPoint>& seq, bool closed, std::vector<double>& s) {
    const std::size_t n = seq.size();
    s.assign(n + (closed ? 1 : 0), 0.0);
    for (std::size_t i = 1; i < n; ++i) s[i] = s[i - 1] + arc_between(seq[i - 1], seq[i]);
    if (closed) s[n] = s[n - 1] + arc_between(seq[n - 1], seq[0]);
}

// The indices of the nodes: nodes whose parameters would not stay apart
// become check points (the last of an arc stays a node).
std::vector<std::size_t> apart_nodes(std::vector<TracedPoint>& seq, const std::vector<double>& s, double length,
                                     bool closed) {
    const std::size_t n = seq.size();
    std::vector<std::size_t> nodes;
    for (std::size_t i = 0; i < n; ++i) {
        if (!seq[i].node) continue;
        const bool last = !closed && i + 1 == n;
        if (!nodes.empty() && s[i] - s[nodes.back()] <= PARAMETER_RESOLUTION * length) {
            if (!last) {
                seq[i].node = false;
                continue;
            }
            seq[nodes.back()].node = false;
            nodes.pop_back();
        }
        nodes.push_back(i);
    }
    if (closed && nodes.size() >= 2 && length - s[nodes.back()] <= PARAMETER_RESOLUTION * length) {
        seq[nodes.back()].node = false;
        nodes.pop_back();
    }
    return nodes;
}

// A round's spline checked against the meeting curve, keeping the worst
// distance of the spline from it found.
struct SplineCheck {
    const BSplineCurve3D& spline;
    const Surface& a;
    const Surface& b;
    const MarchLimits& limits;
    double worst = 0.0;
};

// The point of the curve met across the spline at parameter t of the span
// from p to q (guessed at `share` of the way), when the spline strays from it
// (and it lies apart from both ends).
std::optional<TracedPoint> strays_at(SplineCheck& check, double t, const TracedPoint& p, const TracedPoint& q,
                                     double share) {
    const MarchLimits& limits = check.limits;
    const CurveJet at = check.spline.derivatives(t, 1);
    const double speed = magnitude(at.first);
    if (!(speed > 0.0)) return std::nullopt;
    const Vector3D along = at.first * (1.0 / speed);
    ParamQuad guess{};
    for (std::size_t c = 0; c < 4; ++c) {
        const double to = on_turn_of(limits, c, p.at[c], q.at[c]);
        guess[c] = p.at[c] + share * (to - p.at[c]);
    }
    const std::optional<MeetingPoint> x = meet_at(check.a, check.b, guess, StepPlane{at.point, along},
                                                  limits.confusion);
    if (!x) return std::nullopt;
    const Point3D on = x->a.point;
    const std::optional<CurveDirection> direction = curve_direction(x->a, x->b, limits.angular);
    Vector3D tangent = direction ? direction->tangent : along;
    if (dot(tangent, along) < 0.0) tangent = -tangent;
    const TracedPoint met = traced_point(on, x->b.point, x->at, tangent, direction, true, false);
    const double off = off_surfaces(met, at.point - on);
    check.worst = max_ignoring_nan(check.worst, off);
    if (off <= limits.fit_tolerance()) return std::nullopt;
    if (distance(on, p.point) <= limits.confusion || distance(on, q.point) <= limits.confusion) return std::nullopt;
    return met;
}

// A round's traced points with their arc lengths and the nodes among them.
struct RoundPoints {
    const std::vector<TracedPoint>& seq;
    const std::vector<double>& s;
    double length;
    const std::vector<std::size_t>& nodes;
    std::size_t spans;

    // The index of the node ending span k: one past the last point on a
    // loop's last span, which ends at the first.
    std::size_t end_of(std::size_t k) const noexcept { return k + 1 < nodes.size() ? nodes[k + 1] : seq.size(); }
};

// Every span checked: at the points met halfway along the walk's steps that
// it holds, or, where it holds none, at its middle, met afresh. `next` gets
// the points of the next round, those where the spline strays made nodes and
// the points met added (which sets `grown`). Whether the spline strays
// anywhere.
bool check_spans(SplineCheck& check, const SpanCubics cubic, const RoundPoints& r, std::vector<TracedPoint>& next,
                 bool& grown) {
    // Held here (as is the cubic, taken by value) rather than read through
    // references again after every call in the hot loop.
    const std::span<const TracedPoint> seq = r.seq;
    const std::span<const double> s = r.s;
    const double length = r.length;
    const double tolerance = check.limits.fit_tolerance();
    const std::size_t n = seq.size();
    bool split = false;
    for (std::size_t k = 0; k < r.spans; ++k) {
        const std::size_t i = r.nodes[k];
        const std::size_t j_index = r.end_of(k);
        next.push_back(seq[i]);
        if (j_index > i + 1) {
            for (std::size_t m = i + 1; m < j_index; ++m) {
                const TracedPoint& point = seq[m];
                const double off = off_surfaces(point, cubic.at(k, s[m] / length) - point.point);
                check.worst = max_ignoring_nan(check.worst, off);
                next.push_back(point);
                if (off > tolerance) {
                    next.back().node = true;
                    split = true;
                }
            }
            continue;
        }
        if (const std::optional<TracedPoint> met = strays_at(check, 0.5 * (s[i] + s[j_index]) / length, seq[i],
                                                             seq[j_index % n], 0.5)) {
            next.push_back(*met);
            split = true;
            grown = true;
        }
    }
    return split;
}

// Span k from p to q (parameters t0 to t1, Hermite arc length `arc`) checked
// again at `share` of it: met afresh only where the spline leaves the Hermite
// arc of the span's ends, which the walk held to the curve.
std::optional<TracedPoint> strays_off_hermite(SplineCheck& check, const SpanCubics& cubic, std::size_t k,
                                              const TracedPoint& p, const TracedPoint& q, double t0, double t1,
                                              double arc, double share) {
    const double t = t0 + share * (t1 - t0);
    const double u2 = share * share;
    const double u3 = u2 * share;
    const Point3D h = p.point + (q.point - p.point) * (3.0 * u2 - 2.0 * u3) +
                      p.tangent * ((u3 - 2.0 * u2 + share) * arc) + q.tangent * ((u3 - u2) * arc);
    if (distance(cubic.at_by_call(k, t), h) <= HERMITE_SHARE * check.limits.fit_tolerance()) return std::nullopt;
    return strays_at(check, t, p, q, share);
}

// A passing fit checked again a quarter of each span from its ends, where a
// spline through unevenly spaced nodes may swing off between them: `next`
// gets the points of the next round, a span that strays there split at the
// point met. Whether one strays.
bool check_quarters(SplineCheck& check, const SpanCubics& cubic, const RoundPoints& r, std::vector<TracedPoint>& next) {
    const std::vector<TracedPoint>& seq = r.seq;
    const std::vector<double>& s = r.s;
    const double length = r.length;
    const std::size_t n = seq.size();
    bool split = false;
    for (std::size_t k = 0; k < r.spans; ++k) {
        const std::size_t i = r.nodes[k];
        const std::size_t j_index = r.end_of(k);
        const TracedPoint& p = seq[i];
        const TracedPoint& q = seq[j_index % n];
        const double t0 = s[i] / length;
        const double t1 = s[j_index] / length;
        const double arc = arc_between(p, q);
        std::optional<TracedPoint> first = strays_off_hermite(check, cubic, k, p, q, t0, t1, arc, QUARTER);
        std::optional<TracedPoint> last = strays_off_hermite(check, cubic, k, p, q, t0, t1, arc, 1.0 - QUARTER);
        next.push_back(p);
        // Traced points of the span lie between the quarters where they are
        // checked; those before the first quarter or after the last keep
        // their places.
        std::size_t m = i + 1;
        for (; m < j_index && s[m] <= t0 * length + QUARTER * (s[j_index] - s[i]); ++m) next.push_back(seq[m]);
        if (first) next.push_back(*first);
        for (; m < j_index && s[m] < s[j_index] - QUARTER * (s[j_index] - s[i]); ++m) next.push_back(seq[m]);
        if (last) next.push_back(*last);
        for (; m < j_index; ++m) next.push_back(seq[m]);
        split = split || first || last;
    }
    return split;
}

// The spline through the nodes, parametrized by arc length: `u` gets the
// nodes' parameters.
std::optional<BSplineCurve3D> spline_through_nodes(const RoundPoints& r, bool closed, std::vector<double>& u) {
    const std::vector<std::size_t>& nodes = r.nodes;
    std::vector<Point3D> points(nodes.size());
    u.assign(nodes.size(), 0.0);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        points[k] = r.seq[nodes[k]].point;
        u[k] = r.s[nodes[k]] / r.length;
    }
    if (!closed) u.back() = 1.0;
    return spline_through(points, u, r.seq[nodes.front()].tangent * r.length, r.seq[nodes.back()].tangent * r.length,
                          closed);
}

// The spline of one smooth run: checked at every span and split where it
// strays, round after round.
std::optional<FittedRun> fit_run(std::vector<TracedPoint> seq, bool closed, const Surface& a, const Surface& b,
                                 const MarchLimits& limits) {
    closed = with_end_nodes(seq, closed);
    if (seq.size() < 2) return std::nullopt;
    std::optional<FittedRun> curve;
    std::vector<double> s;
    bool grown = true;
    for (std::size_t round = 0; round < MAX_ROUNDS; ++round) {
        // The arc lengths change only where a round added points.
        const std::size_t n = seq.size();
        if (grown) {
            arc_lengths(seq, closed, s);
            grown = false;
        }
        const double length = s.back();
        if (!(length > 0.0) || !is_finite(length)) return curve;
        const std::vector<std::size_t> nodes = apart_nodes(seq, s, length, closed);
        if (nodes.size() < (closed ? 4u : 2u)) return curve;
        const RoundPoints r{seq, s, length, nodes, closed ? nodes.size() : nodes.size() - 1};
        std::vector<double> u;
        std::optional<BSplineCurve3D> fitted = spline_through_nodes(r, closed, u);
        if (!fitted) return curve;
        curve = FittedRun{std::move(*fitted), length};
        const SpanCubics cubic(curve->curve.poles(), u, closed);
        SplineCheck check{curve->curve, a, b, limits};
        std::vector<TracedPoint> next;
        next.reserve(n + n / 4);
        bool split = check_spans(check, cubic, r, next, grown);
        if (!split) {
            next.clear();
            split = check_quarters(check, cubic, r, next);
            if (split) grown = true;
        }
        if (!closed) {
            for (std::size_t m = nodes.back(); m < n; ++m) next.push_back(seq[m]);
        }
        if (!split) {
            return FittedRun{without_spare_knots(curve->curve, REMOVAL_SHARE * limits.confusion - check.worst), length};
        }
        seq = std::move(next);
    }
    return curve;
}

// Splines of consecutive runs joined at their shared corner points: one
// clamped cubic whose knot there has multiplicity 3, the parameter shared
// out by length.
std::optional<BSplineCurve3D> joined_runs(const std::vector<FittedRun>& runs) {
    double total = 0.0;
    for (const FittedRun& r : runs) total += r.length;
    if (!(total > 0.0)) return std::nullopt;
    std::vector<double> knots{0.0};
    std::vector<std::uint32_t> mults{4};
    std::vector<Point3D> poles;
    double from = 0.0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const BSplineCurve3D& c = runs[k].curve;
        const double to = k + 1 == runs.size() ? 1.0 : from + runs[k].length / total;
        const std::span<const double> inner = c.knots();
        const std::span<const std::uint32_t> im = c.multiplicities();
        for (std::size_t i = 1; i + 1 < inner.size(); ++i) {
            knots.push_back(from + inner[i] * (to - from));
            mults.push_back(im[i]);
        }
        knots.push_back(to);
        mults.push_back(k + 1 == runs.size() ? 4 : 3);
        const std::span<const Point3D> p = c.poles();
        poles.insert(poles.end(), p.begin() + (k == 0 ? 0 : 1), p.end());
        from = to;
    }
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (!(knots[i] > knots[i - 1])) return std::nullopt;
    }
    auto curve = BSplineCurve3D::make(3, std::move(poles), std::move(knots), std::move(mults), false);
    if (!curve) return std::nullopt;
    return std::move(*curve);
}

}  // namespace

std::optional<BSplineCurve3D> spline_through(std::span<const Point3D> points, std::span<const double> parameters,
                                             Vector3D start_derivative, Vector3D end_derivative, bool closed) {
    const std::size_t n = points.size();
    if (n < (closed ? 4u : 2u)) return std::nullopt;
    std::vector<double> knots(parameters.begin(), parameters.end());
    Tridiagonal m(closed ? n : n + 2);
    std::vector<Vector3D> rhs(closed ? n : n + 2);
    // Row r interpolates p with the basis values `row`.
    const auto set_row = [&](std::size_t r, const std::array<double, 3>& row, Point3D p) {
        m.sub[r] = row[0];
        m.diag[r] = row[1];
        m.sup[r] = row[2];
        rhs[r] = as_vector(p);
    };
    if (closed) {
        knots.push_back(1.0);
        // One period of knots repeated by whole periods; at node i the
        // poles i, i + 1, i + 2 (round the period) carry the curve.
        const auto t = [&](std::ptrdiff_t k) { return flat_knot(parameters, k, true); };
        for (std::size_t i = 0; i < n; ++i)
            set_row((i + 1) % n, knot_row(t, static_cast<std::ptrdiff_t>(i)), points[i]);
        if (!solve_cyclic(m, rhs)) return std::nullopt;
    } else {
        // Clamped: the end knots four times; node i sits at flat knot i + 3.
        const auto t = [&](std::ptrdiff_t k) { return flat_knot(parameters, k - 3, false); };
        m.diag[0] = 1.0;
        rhs[0] = as_vector(points[0]);
        m.sub[1] = -1.0;
        m.diag[1] = 1.0;
        rhs[1] = start_derivative * ((parameters[1] - parameters[0]) / 3.0);
        for (std::size_t i = 1; i + 1 < n; ++i)
            set_row(i + 1, knot_row(t, static_cast<std::ptrdiff_t>(i) + 3), points[i]);
        m.diag[n] = -1.0;
        m.sup[n] = 1.0;
        rhs[n] = end_derivative * ((parameters[n - 1] - parameters[n - 2]) / 3.0);
        m.diag[n + 1] = 1.0;
        rhs[n + 1] = as_vector(points[n - 1]);
        if (!solve_tridiagonal(m, rhs)) return std::nullopt;
    }
    std::vector<Point3D> poles(rhs.size());
    for (std::size_t r = 0; r < rhs.size(); ++r) poles[r] = as_point(rhs[r]);
    std::vector<std::uint32_t> mults(knots.size(), 1);
    if (!closed) {
        poles.front() = points.front();
        poles.back() = points.back();
        mults.front() = 4;
        mults.back() = 4;
    }
    auto curve = BSplineCurve3D::make(3, std::move(poles), std::move(knots), std::move(mults), closed);
    if (!curve) return std::nullopt;
    return std::move(*curve);
}

std::optional<BSplineCurve3D> fit_chain(Chain chain, const Surface& a, const Surface& b, const MarchLimits& limits) {
    if (touching_along(chain.points, a, b, limits)) return std::nullopt;
    std::vector<TracedPoint> seq = distinct_points(chain.points, chain.closed, limits.confusion);
    bool closed = chain.closed;
    unwrap(seq, limits);
    const auto corner_at = [&](std::size_t i) { return i + 1 < seq.size() && seq[i].corner && seq[i + 1].corner; };
    if (closed && seq.size() > 1 && seq.front().corner && seq.back().corner) {
        // A loop that comes round to a corner where it started is an arc
        // from the corner round to it again.
        closed = false;
    }
    if (closed) {
        // A loop with a corner runs from the corner round to it again.
        for (std::size_t i = 0; i < seq.size(); ++i) {
            if (!corner_at(i)) continue;
            std::vector<TracedPoint> turned(seq.begin() + static_cast<std::ptrdiff_t>(i) + 1, seq.end());
            turned.insert(turned.end(), seq.begin(), seq.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            seq = std::move(turned);
            closed = false;
            break;
        }
    }
    std::vector<FittedRun> runs;
    std::size_t from = 0;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (!corner_at(i) && i + 1 != seq.size()) continue;
        // A chain without corners is one run: its points move over whole.
        const bool whole = from == 0 && i + 1 == seq.size();
        std::vector<TracedPoint> run = whole
                                           ? std::move(seq)
                                           : std::vector<TracedPoint>(seq.begin() + static_cast<std::ptrdiff_t>(from),
                                                                      seq.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        from = i + 1;
        if (run.size() < 2 && !closed) continue;
        std::optional<FittedRun> fitted = fit_run(std::move(run), closed, a, b, limits);
        if (fitted) runs.push_back(std::move(*fitted));
    }
    if (runs.empty()) return std::nullopt;
    if (runs.size() == 1) return std::move(runs.front().curve);
    return joined_runs(runs);
}

}  // namespace tavrilon
