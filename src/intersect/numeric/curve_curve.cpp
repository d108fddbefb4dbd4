#include "intersect/numeric/curve_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "intersect/numeric/curve_curve_minima.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/param_domain.hpp"
#include "intersect/numeric/search_tolerance.hpp"
#include "intersect/numeric/valley_gap.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// A minimum within confusion with what its hit needs.
struct Candidate {
    double s;
    double t;
    Point3D point;
    Vector3D da;
    Vector3D db;
    double sine;
};

using Keyed = std::pair<double, std::size_t>;

// (key, index) pairs sorted: a NaN key sorts last, equal keys by index. The
// input order is kept where it is already sorted, which makes the sort cheap
// when one order nearly follows another.
void sort_keyed(std::vector<Keyed>& keyed) {
    for (Keyed& k : keyed) {
        if (!(k.first == k.first)) k.first = std::numeric_limits<double>::infinity();
    }
    std::sort(keyed.begin(), keyed.end());
}

// The points and tangents of the candidates in the order of `order`; a
// B-spline takes them in one walk over its spans (the same bits as one at a
// time).
void evaluate_along(const CurveArg& a, const CurveArg& b, std::span<const Keyed> order, std::vector<Candidate>& c) {
    const BSplineCurve3D* sa = a.curve().get_if<BSplineCurve3D>();
    const BSplineCurve3D* sb = b.curve().get_if<BSplineCurve3D>();
    if (sa == nullptr || sb == nullptr) {
        for (const Keyed& e : order) {
            Candidate& x = c[e.second];
            x.point = a.eval_point(x.s);
            x.da = a.eval_derivative(x.s, 1);
            x.db = b.eval_derivative(x.t, 1);
        }
        return;
    }
    std::vector<double> params(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) params[i] = c[order[i].second].s;
    const std::vector<Point3D> points = sa->eval_points(params);
    const std::vector<Vector3D> da = sa->eval_derivatives(params, 1);
    for (std::size_t i = 0; i < order.size(); ++i) params[i] = c[order[i].second].t;
    const std::vector<Vector3D> db = sb->eval_derivatives(params, 1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Candidate& x = c[order[i].second];
        x.point = points[i];
        x.da = da[i];
        x.db = db[i];
    }
}

// Slack on the distance within which a hit may share the contact run of a
// crossing (curvature can keep the curves together a little longer than
// their tangents alone would).
constexpr double RUN_REACH = 4.0;

// Whether the curves stay within `c` of each other between (s0, t0) and
// (s1, t1) (on a periodic curve the short way round: ParamDomain::towards):
// at probes along the straight parameter path, the middle first,
// each curve's point against the other near the path (within the parameters
// between them). Both ways: a curve crossing both legs of the other's narrow
// wedge stays near the other all the way, but the wedge's tip does not stay
// near it, and the crossings are two.
bool contact_between(const CurveEvaluator& a, const CurveEvaluator& b, double s0, double t0, double s1, double t1,
                     double c) {
    for (const int k : {4, 2, 6, 1, 3, 5, 7}) {
        const double f = static_cast<double>(k) / 8.0;
        const double s = s0 + f * (s1 - s0);
        const double t = t0 + f * (t1 - t0);
        if (distance(a.point(s), b.point(t)) <= c) continue;
        if (!(valley_gap(a, b, s, t, t0, t1) <= c) || !(valley_gap(b, a, t, s, s0, s1) <= c)) return false;
    }
    return true;
}

// The minima within confusion, in the order given.
std::vector<Candidate> near_minima(std::span<const CurveCurveExtremum> minima, double confusion) {
    std::vector<Candidate> near;
    for (const CurveCurveExtremum& m : minima) {
        if (m.distance <= confusion) near.push_back({m.first_param, m.second_param, {}, {}, {}, 0.0});
    }
    return near;
}

// The candidates by x (a NaN x apart), and for each the first one at or above
// x − radius, so that the kept hits within the radius of a point are found
// without scanning them all.
struct XWindows {
    std::vector<Keyed> by_x;
    std::vector<std::size_t> window;
};

XWindows x_windows(const std::vector<Candidate>& near, std::span<const Keyed> by_first, double radius) {
    XWindows w;
    w.by_x.reserve(near.size());
    for (const Keyed& e : by_first) {
        const double x = near[e.second].point.x;
        if (x == x) w.by_x.push_back({x, e.second});
    }
    std::sort(w.by_x.begin(), w.by_x.end());
    w.window.assign(near.size(), 0);
    for (std::size_t i = 0, j = 0; i < w.by_x.size(); ++i) {
        const double lo = w.by_x[i].first - radius;
        while (j < w.by_x.size() && w.by_x[j].first < lo) ++j;
        w.window[w.by_x[i].second] = j;
    }
    return w;
}

// Whether two hits are one contact: their parameters agree within
// `parametric`, or the curves stay within confusion of each other along the
// straight parameter path between them (a contact run). The domains and
// evaluators are made when first needed.
class ContactTest {
public:
    ContactTest(const CurveArg& a, const CurveArg& b, const Tolerance& tol) noexcept : a_(a), b_(b), tol_(tol) {}

    bool operator()(double s0, double t0, double s1, double t1) {
        if (!domain_a_) {
            domain_a_ = ParamDomain::of(a_);
            domain_b_ = ParamDomain::of(b_);
        }
        if (same_parameters(*domain_a_, *domain_b_, s0, t0, s1, t1, tol_.parametric)) return true;
        if (!ea_) {
            ea_.emplace(a_);
            eb_.emplace(b_);
        }
        return contact_between(*ea_, *eb_, s0, t0, domain_a_->towards(s1, s0), domain_b_->towards(t1, t0),
                               tol_.confusion);
    }

private:
    const CurveArg& a_;
    const CurveArg& b_;
    const Tolerance& tol_;
    std::optional<CurveEvaluator> ea_;
    std::optional<CurveEvaluator> eb_;
    std::optional<ParamDomain> domain_a_;
    std::optional<ParamDomain> domain_b_;
};

// The hits kept of the candidates (indexed as they are), how many, and
// whether any crossing is near enough to tangent to share a contact run
// longer than the radius.
struct KeptHits {
    std::vector<CurveCurveHit> hits;
    std::vector<bool> kept;
    std::size_t count = 0;
    bool tangent = false;
};

// Each candidate in turn (nearest first) becomes a hit unless it is one
// contact with a hit kept within the radius of its point; its sine is noted.
KeptHits keep_distinct(std::vector<Candidate>& near, const XWindows& xw, double radius, const Tolerance& tol,
                       ContactTest& one_contact) {
    const std::size_t n = near.size();
    KeptHits out{std::vector<CurveCurveHit>(n), std::vector<bool>(n, false)};
    std::vector<std::size_t> loose;
    // Hits farther apart than the radius share a contact run only where the
    // tangents' sine is at most about 4·confusion / radius (see
    // merge_contact_runs): with none that low, no run is longer than the
    // radius.
    const double run_sine = 4.0 * RUN_REACH * tol.confusion / radius;
    for (std::size_t k = 0; k < n; ++k) {
        Candidate& m = near[k];
        const Point3D point = m.point;
        m.sine = magnitude(cross(m.da, m.db)) / (magnitude(m.da) * magnitude(m.db));
        out.tangent = out.tangent || !(m.sine > run_sine);
        const std::uint32_t multiplicity = tol.angular >= m.sine ? 2 : 1;
        const auto visit = [&](std::size_t i) {
            const CurveCurveHit& h = out.hits[i];
            return distance(point, h.point) <= radius && one_contact(h.first, h.second, m.s, m.t);
        };
        bool repeated = false;
        if (point.x == point.x) {
            const double hi = point.x + radius;
            for (std::size_t j = xw.window[k]; j < xw.by_x.size() && xw.by_x[j].first <= hi; ++j) {
                if (out.kept[xw.by_x[j].second] && visit(xw.by_x[j].second)) {
                    repeated = true;
                    break;
                }
            }
        } else {
            // Not comparable by x (a NaN coordinate): a repeat once any hit is
            // kept, so a NaN distance drops it.
            repeated = out.count > 0;
        }
        for (std::size_t i : loose) repeated = repeated || visit(i);
        if (!repeated) {
            if (!(point.x == point.x)) loose.push_back(k);
            out.kept[k] = true;
            out.hits[k] = {m.s, point, m.t, multiplicity};
            ++out.count;
        }
    }
    return out;
}

// A contact run longer than the radius: hits next to each other along the
// first curve with the curves within confusion between them are one, the one
// of smaller distance (kept first) staying. Away from a crossing at sine σ
// the curves part by about σ times the way gone, so a hit farther than
// 2·confusion/σ from it is never on its run.
void merge_contact_runs(const std::vector<Candidate>& near, std::span<const Keyed> by_first, const Tolerance& tol,
                        ContactTest& one_contact, KeptHits& k) {
    if (!(k.count > 1 && k.tangent)) return;
    // Compared as |x − y|·σx·σy > 2·confusion·(σx + σy), squared.
    const auto may_run = [&](std::size_t x, std::size_t y) {
        const double sx = near[x].sine;
        const double sy = near[y].sine;
        const double lhs = squared_magnitude(k.hits[x].point - k.hits[y].point) * (sx * sy) * (sx * sy);
        const double rhs = RUN_REACH * 2.0 * tol.confusion * (sx + sy);
        return !(lhs > rhs * rhs);
    };
    const std::size_t n = near.size();
    std::size_t last = n;
    for (const Keyed& e : by_first) {
        const std::size_t i = e.second;
        if (!k.kept[i]) continue;
        if (last != n && may_run(last, i) &&
            one_contact(k.hits[last].first, k.hits[last].second, k.hits[i].first, k.hits[i].second)) {
            // Candidates come in the order of distance.
            const std::size_t drop = i < last ? last : i;
            k.kept[drop] = false;
            --k.count;
            if (drop == last) last = i;
            continue;
        }
        last = i;
    }
}

// The kept hits ascending by the first parameter, equal ones in the order
// kept: the order of by_first, unless a NaN parameter leaves it to the sort.
std::vector<CurveCurveHit> in_first_order(const std::vector<Candidate>& near, std::span<const Keyed> by_first,
                                          const KeptHits& k) {
    std::vector<CurveCurveHit> out;
    out.reserve(k.count);
    const bool ordered = std::all_of(near.begin(), near.end(), [](const Candidate& c) { return c.s == c.s; });
    if (ordered) {
        for (const Keyed& e : by_first) {
            if (k.kept[e.second]) out.push_back(k.hits[e.second]);
        }
        return out;
    }
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (k.kept[i]) out.push_back(k.hits[i]);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CurveCurveHit& x, const CurveCurveHit& y) { return x.first < y.first; });
    return out;
}

}  // namespace

std::vector<CurveCurveHit> hits_at_minima(const CurveArg& a, const CurveArg& b,
                                          std::span<const CurveCurveExtremum> minima, const Tolerance& tol) {
    const double radius = std::sqrt(tol.confusion);
    std::vector<Candidate> near = near_minima(minima, tol.confusion);
    // Points and tangents evaluated in the order of the first parameter: on
    // long curves (which two crossing curves mostly run along together) that
    // keeps the knot search in cache, and the values are the same in any
    // order.
    std::vector<Keyed> by_first(near.size());
    for (std::size_t k = 0; k < near.size(); ++k) by_first[k] = {near[k].s, k};
    sort_keyed(by_first);
    evaluate_along(a, b, by_first, near);
    // Two hits are one when they are one contact; crossings with the
    // distance rising above confusion between them are all reported.
    ContactTest one_contact(a, b, tol);
    KeptHits kept = keep_distinct(near, x_windows(near, by_first, radius), radius, tol, one_contact);
    merge_contact_runs(near, by_first, tol, one_contact, kept);
    return in_first_order(near, by_first, kept);
}

CurveCurveHits intersect_curve_curve(const CurveArg& a, const CurveArg& b, const Tolerance& given) {
    const Tolerance tol = search_tolerance(a, b, given);
    const std::vector<CurveCurveExtremum> minima = std::move(curve_curve_near_minima(a, b, tol)).into_minima();
    return CurveCurveHits(hits_at_minima(a, b, minima, tol));
}

}  // namespace tavrilon
