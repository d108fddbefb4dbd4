#include "intersect/numeric/refine_minima.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "bspline/periodic_wrap.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/meeting_step.hpp"
#include "intersect/numeric/same_double.hpp"
#include "intersect/numeric/valley_gap.hpp"
#include "math/curve_sides.hpp"
#include "math/hermite_rises.hpp"
#include "math/newton_min_1d.hpp"
#include "math/newton_min_2d.hpp"
#include "math/one_sided_minimum.hpp"
#include "math/stationary_slack.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

constexpr std::uint32_t NEWTON_ITERATIONS = 100;
constexpr std::uint32_t GAUSS_NEWTON_ITERATIONS = 60;
constexpr double GAUSS_NEWTON_BOX_SLACK = 1e-9;
constexpr double NEWTON_STEP_TOLERANCE = 1e-14;
// The first-order test (stationary_slack.hpp), also within this multiple of
// the minimiser's step threshold.
constexpr double STEP_SLACK = 1e-12;
// Newton on the gradient: iterations, step halvings per iteration, and the
// relative length of a full step below which a stalled iteration is at a root.
constexpr std::uint32_t ROOT_ITERATIONS = 50;
constexpr int ROOT_TRIALS = 30;
constexpr double ROOT_CLOSE = 1e-9;
// Rounds of the slope bisection along each parameter in turn.
constexpr int SETTLE_ROUNDS = 4;
// Newton steps on the gradient before that bisection, and the halvings of
// each.
constexpr int GRADIENT_STEPS = 8;
// Newton steps on the gradient that polish a contact where the curves touch:
// along its valley the distance is quartic, and each step takes a third of
// the way that is left.
constexpr int CONTACT_STEPS = 96;
constexpr int GRADIENT_TRIALS = 8;
// Steps of the minimisation over a box by its quadratic models, and the
// halvings of each.
constexpr std::uint32_t BOX_STEPS = 40;
constexpr int BOX_TRIALS = 20;
// How far inside a box's side, as a fraction of its width, a start is
// pulled so that the curves' derivatives there are those of the box's spans.
constexpr double INSIDE_SIDE = 0x1p-20;
// Samples of the valley across a far pair's box, and Newton steps for the
// nearest point at each.
constexpr int VALLEY_SAMPLES = 8;
constexpr int VALLEY_NEWTON = 8;
// Periods from its start beyond which a periodic parameter is evaluated at
// its remainder in the period.
constexpr double FAR_PERIODS = 4.0;
// Seeds remembered with what each led to.
constexpr std::size_t RECENT_SEEDS = 8;

// Whether x lies on an end of a bounded domain.
bool at_end(double x, const std::optional<Bounds1D>& bounds) noexcept {
    return bounds && (x <= bounds->lo || x >= bounds->hi);
}

// The slacks of the first-order test at a point of distance d, the
// parameter at x moving at `speed`, the points' coordinates at most `reach`
// in magnitude: a point within confusion of the other curve can be far from
// stationary, so the foot of the perpendicular must lie within a small
// fraction of the distance, or within what doubles resolve of the points and
// their difference and what the minimiser's last step allows, and never beyond
// confusion.
SlopeSlack minimiser_slack(double d, double reach, double x, double speed, double confusion) noexcept {
    return slope_slack(confusion, reach, d, STEP_SLACK * (std::abs(x) + 1.0) * speed);
}

// A parameter of a periodic domain more than FAR_PERIODS periods from its
// start, brought back into the period (see PairObjective).
double near_period(const ParamDomain* domain, double x) noexcept {
    if (domain == nullptr || !domain->is_periodic()) return x;
    const double start = domain->start();
    const double period = domain->period();
    if (std::abs(x - start) <= FAR_PERIODS * period) return x;
    return periodic_reduce(start, period, x);
}

// Half the squared distance between the curves with its gradient and Hessian.
// With their domains, a periodic parameter that the minimiser's steps carry
// far away (a step on a Hessian shifted to be definite can be billions of
// periods long) is evaluated at its remainder in the period, as the judged
// point is: a closed curve's sine and cosine of such an argument take their
// slow reduction, and agree with the remainder's only to that argument's
// rounding anyway.
//
// It keeps the parameters it evaluated the curves at last with their jets
// there: the tests at the point where a minimiser ends, and the steps that
// start from a tested point, take them rather than evaluating the curves
// there again.
struct PairObjective {
    const CurveEvaluator& ea;
    const CurveEvaluator& eb;
    const ParamDomain* domain_a = nullptr;
    const ParamDomain* domain_b = nullptr;
    mutable double at_s = NAN;
    mutable double at_t = NAN;
    mutable CurveJet jet_a{};
    mutable CurveJet jet_b{};
    Jet2D operator()(double s, double t) const {
        at_s = near_period(domain_a, s);
        at_t = near_period(domain_b, t);
        jet_a = ea.jet(at_s);
        jet_b = eb.jet(at_t);
        return of(jet_a, jet_b);
    }
    // The same, the jets not kept, and forgetting those kept (so that they
    // never stand for a point evaluated before the curves' last evaluation).
    Jet2D unkept(double s, double t) const {
        return of(ea.jet(near_period(domain_a, s)), eb.jet(near_period(domain_b, t)));
    }
    void forget() const noexcept {
        at_s = NAN;
        at_t = NAN;
    }
    // Its last jet of a at s (of b at t) when it has one there, else the
    // curve's jet there.
    CurveJet a_at(double s) const { return same_double(at_s, s) ? jet_a : ea.jet(s); }
    CurveJet b_at(double t) const { return same_double(at_t, t) ? jet_b : eb.jet(t); }
    // The same for the points alone (a jet's point is the curve's point).
    Point3D a_point(double s) const { return same_double(at_s, s) ? jet_a.point : ea.point(s); }
    Point3D b_point(double t) const { return same_double(at_t, t) ? jet_b.point : eb.point(t); }
    // The same from the curves' jets.
    static Jet2D of(const CurveJet& ja, const CurveJet& jb) noexcept {
        const Vector3D d = ja.point - jb.point;
        const double x = -dot(ja.first, jb.first);
        return Jet2D{0.5 * squared_magnitude(d),
                     dot(ja.first, d),
                     -dot(jb.first, d),
                     squared_magnitude(ja.first) + dot(ja.second, d),
                     x,
                     x,
                     squared_magnitude(jb.first) - dot(jb.second, d)};
    }
};

// Newton's step on the gradient of the objective at j, the Hessian positive
// definite there; nothing where it is not.
std::optional<std::array<double, 2>> gradient_step(const Jet2D& j) noexcept {
    const double hxy = 0.5 * (j.hxy + j.hyx);
    const double det = j.hxx * j.hyy - hxy * hxy;
    if (!(j.hxx > 0.0) || !(det > 0.0) || !is_finite(det)) return std::nullopt;
    return std::array<double, 2>{-(j.hyy * j.gx - hxy * j.gy) / det, -(j.hxx * j.gy - hxy * j.gx) / det};
}

// The first- and second-order tests at (s0, t0) (one_sided_minimum.hpp: a
// parameter on an end of its domain has one side); nothing when one fails.
// With `stalled`, a failure of the first-order test tells there whether the
// distance is clearly convex (both parameters free): the minimisation may
// have stopped short of an isolated minimum. With `settled`, a pass tells
// whether Newton's step on the gradient moves neither parameter (an isolated
// minimum's polishing has nothing left; a gradient within the rounding of the
// distance can still be a step of many units in the last place along a
// shallow valley, and along the quartic valley of a touching contact the
// gradient is that small far from the contact's point). With `last`, the
// objective that evaluated both curves last (so their evaluators' spans are
// those it left), its jets serve where it evaluated them at the point.
TAVRILON_FORCE_INLINE std::optional<RefinedMinimum> judge(
    double s0, double t0, const CurveEvaluator& ea, const ParamDomain& domain_a, const CurveEvaluator& eb,
    const ParamDomain& domain_b, const std::optional<Bounds1D>& bounds_a, const std::optional<Bounds1D>& bounds_b,
    double c, bool* stalled = nullptr, bool* settled = nullptr, const PairObjective* last = nullptr) {
    const double s = domain_a.wrap(s0);
    const double t = domain_b.wrap(t0);
    if (!is_finite(s) || !is_finite(t)) return std::nullopt;

    // Each parameter's sides (curve_sides.hpp), built where its curve was
    // evaluated last.
    const CurveJet ja = last != nullptr ? last->a_at(s) : ea.jet(s);
    const SideDerivatives sa = side_derivatives(ja.first, ja.second);
    const CurveSides sides_a = curve_sides(ea, s, bounds_a, sa);
    const CurveJet jb = last != nullptr ? last->b_at(t) : eb.jet(t);
    const SideDerivatives sb = side_derivatives(jb.first, jb.second);
    const CurveSides sides_b = curve_sides(eb, t, bounds_b, sb);
    const Vector3D d = ja.point - jb.point;
    const double dist = magnitude(d);
    // The slack without its rounding part settles nearly every point inside
    // smooth stretches of both curves; on an end, a break or where a curve
    // stands still, or where that fails, the whole slack (its rounding part
    // tells a rising slope on an end) and the one-sided test.
    const bool inside = sides_a.smooth && sides_b.smooth;
    SideVerdict v{false, false, false};
    if (inside) {
        const double quick = std::min(c, STATIONARY * dist);
        v = smooth_minimum(sa, sb, d, even_slack(quick), even_slack(quick));
        // Along a flat valley the slopes decide, with the whole slack.
        if (!v.isolated) v.first_order = false;
    }
    if (!v.first_order) {
        const double reach = std::max({reach_of(ja.point), reach_of(jb.point), ea.reach(), eb.reach()});
        const SlopeSlack slack_s = minimiser_slack(dist, reach, s, sa.speed, c);
        const SlopeSlack slack_t = minimiser_slack(dist, reach, t, sb.speed, c);
        v = inside ? smooth_minimum(sa, sb, d, slack_s, slack_t)
                   : one_sided_minimum(sides_a.view(), sides_b.view(), d, slack_s, slack_t);
    }
    if (!v.first_order && stalled != nullptr) {
        *stalled = clearly_convex(sa, sb, d);
    }
    if (!v.minimum) return std::nullopt;
    if (settled != nullptr) {
        const std::optional<std::array<double, 2>> step = gradient_step(PairObjective::of(ja, jb));
        *settled = step && s + (*step)[0] == s && t + (*step)[1] == t;
    }
    return RefinedMinimum{{s, t, dist}, v.isolated, 0.0, 0.0};
}

// Whether (s, t) lies on a side of the box inside the domains.
bool on_side_of(const SeedBox& box, double s, double t, const std::optional<Bounds1D>& bounds_a,
                const std::optional<Bounds1D>& bounds_b) noexcept {
    return ((s <= box.s_lo || s >= box.s_hi) && !at_end(s, bounds_a)) ||
           ((t <= box.t_lo || t >= box.t_hi) && !at_end(t, bounds_b));
}

// The box pulled INSIDE_SIDE of its width inside each side that is no end of
// the domains (its seed as it is): on a side at a knot the curves'
// derivatives are those of the span beyond, which at a corner can point the
// search out of a box whose minimum lies just inside.
SeedBox pulled_inside(const SeedBox& box, const std::optional<Bounds1D>& bounds_a,
                      const std::optional<Bounds1D>& bounds_b) noexcept {
    const double ms = INSIDE_SIDE * (box.s_hi - box.s_lo);
    const double mt = INSIDE_SIDE * (box.t_hi - box.t_lo);
    SeedBox inner = box;
    if (!at_end(box.s_lo, bounds_a)) inner.s_lo += ms;
    if (!at_end(box.s_hi, bounds_a)) inner.s_hi -= ms;
    if (!at_end(box.t_lo, bounds_b)) inner.t_lo += mt;
    if (!at_end(box.t_hi, bounds_b)) inner.t_hi -= mt;
    return inner;
}

SeedPair box_minimum(const PairObjective& objective, const SeedBox& box);

// Where Newton's steps over a box end at m on a side inside the domains: they
// go on within the box pulled inside its sides, and where they stall there,
// the distance falling into the box across every side the point lies on (an
// indefinite Hessian), the model steps over the box go on.
template <class Objective>
Point2D inside_box(const Objective& objective, const SeedBox& box, Point2D m, const std::optional<Bounds1D>& bounds_a,
                   const std::optional<Bounds1D>& bounds_b) {
    const SeedBox inner = pulled_inside(box, bounds_a, bounds_b);
    const std::optional<Bounds2D> within(Bounds2D{Bounds1D{inner.s_lo, inner.s_hi}, Bounds1D{inner.t_lo, inner.t_hi}});
    m = newton_min_2d(objective, m, within, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
    if (!on_side_of(inner, m.x, m.y, bounds_a, bounds_b)) return m;
    const Jet2D j = objective(m.x, m.y);
    const bool out_s = (m.x <= inner.s_lo && j.gx > 0.0) || (m.x >= inner.s_hi && j.gx < 0.0);
    const bool out_t = (m.y <= inner.t_lo && j.gy > 0.0) || (m.y >= inner.t_hi && j.gy < 0.0);
    if (out_s || out_t) return m;
    SeedBox from = inner;
    from.seed = {m.x, m.y};
    const SeedPair end = box_minimum(objective, from);
    return newton_min_2d(objective, {end[0], end[1]}, within, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
}

// Whether (s, t) lies strictly inside `bounds` (anywhere when there are none).
bool strictly_inside(double s, double t, const std::optional<Bounds2D>& bounds) noexcept {
    const auto in = [](double x, const std::optional<Bounds1D>& r) { return !r || (x > r->lo && x < r->hi); };
    return !bounds || (in(s, bounds->x) && in(t, bounds->y));
}

// Newton on the gradient from (s, t), the Hessian positive definite at each
// point, each step shortened until the gradient in unit-speed parameters
// falls and kept inside (rs, rt): where the gradient stops falling. The
// gradient comes from the difference of the points, which keeps its
// precision where the rounding of the distance hides its decrease. The
// steps are evaluated by `objective` (whose domains are none: the parameters
// as they are); the jets at (s, t) are `known`'s where it has them there.
Point2D gradient_newton(double s, double t, const PairObjective& objective, const PairObjective& known, Bounds1D rs,
                        Bounds1D rt, int steps = GRADIENT_STEPS) {
    const CurveJet ja = known.a_at(s);
    const CurveJet jb = known.b_at(t);
    const double va = magnitude(ja.first);
    const double vb = magnitude(jb.first);
    if (!(va > 0.0) || !(vb > 0.0)) return {s, t};
    const auto merit_of = [&](const Jet2D& j) {
        const double gs = j.gx / va;
        const double gt = j.gy / vb;
        return gs * gs + gt * gt;
    };
    Jet2D j = PairObjective::of(ja, jb);
    double merit = merit_of(j);
    for (int step = 0; step < steps; ++step) {
        const std::optional<std::array<double, 2>> full = gradient_step(j);
        if (!full) break;
        const auto [ds, dt] = *full;
        // A step that moves neither parameter: at the root as doubles tell.
        if (s + ds == s && t + dt == t) break;
        bool moved = false;
        double lambda = 1.0;
        for (int trial = 0; trial < GRADIENT_TRIALS && !moved; ++trial, lambda *= 0.5) {
            const double ns = s + lambda * ds;
            const double nt = t + lambda * dt;
            if (ns == s && nt == t) break;  // as in stationary_root
            if (!(ns > rs.lo && ns < rs.hi && nt > rt.lo && nt < rt.hi)) continue;
            const Jet2D next = objective(ns, nt);
            const double m = merit_of(next);
            if (!(m < merit)) continue;
            s = ns;
            t = nt;
            j = next;
            merit = m;
            moved = true;
        }
        if (!moved) break;
    }
    return {s, t};
}

// Newton can stop short of the zero slope along a parameter: its step falls
// below its threshold where that curve runs fast, or the rounding of the
// value (a distance small beside the coordinates it comes from) hides the
// last decrease. Where the first-order test fails at (s, t), Newton on the
// gradient goes on from there; where that stops short, the slope's sign
// change along each parameter with positive curvature, the other held, is
// bisected within twice its Newton step (inside `bounds`), a few rounds as
// the two couple; the point is tested after each round. Called only where the
// distance is clearly convex at (s, t), and the point is kept only where it is
// there too: on a flat valley, beside a contact, the slack of the test would
// pass points on its slope. Called for points strictly inside `bounds`. Kept
// out of line: it runs on failures only. The jets at (s, t) are `known`'s
// where it has them there (the objective the point was tested with).
TAVRILON_NOINLINE std::optional<RefinedMinimum> settled_minimum(
    double s, double t, const CurveEvaluator& ea, const ParamDomain& domain_a, const CurveEvaluator& eb,
    const ParamDomain& domain_b, const std::optional<Bounds1D>& bounds_a, const std::optional<Bounds1D>& bounds_b,
    const std::optional<Bounds2D>& bounds, double c, const PairObjective& known) {
    const auto range = [](const std::optional<Bounds1D>& b) { return b.value_or(Bounds1D{-INFINITY, INFINITY}); };
    const Bounds1D rs = range(bounds ? bounds->x : std::nullopt);
    const Bounds1D rt = range(bounds ? bounds->y : std::nullopt);
    const auto settle = [](const auto& slope, double x, double curvature, Bounds1D r) {
        if (!(curvature > 0.0) || !(x > r.lo && x < r.hi)) return x;
        return settle_slope(slope, x, r.lo, r.hi, 2.0 * std::abs(slope(x)) / curvature / (std::abs(x) + 1.0));
    };
    // Newton's steps are the last evaluations of the curves before the test.
    const PairObjective objective{ea, eb};
    const Point2D end = gradient_newton(s, t, objective, known, rs, rt);
    s = end.x;
    t = end.y;
    if (const std::optional<RefinedMinimum> r = judge(s, t, ea, domain_a, eb, domain_b, bounds_a, bounds_b, c, nullptr,
                                                      nullptr, &objective)) {
        return r->isolated ? r : std::nullopt;
    }
    for (int round = 0; round < SETTLE_ROUNDS; ++round) {
        const CurveJet jb = eb.point_tangent(t);
        const auto slope_s = [&](double x) {
            const CurveJet ja = ea.point_tangent(x);
            return dot(ja.first, ja.point - jb.point);
        };
        const CurveJet ja0 = ea.jet(s);
        const double hss = squared_magnitude(ja0.first) + dot(ja0.second, ja0.point - jb.point);
        const double ns = settle(slope_s, s, hss, rs);
        const CurveJet ja = ea.point_tangent(ns);
        const auto slope_t = [&](double x) {
            const CurveJet j = eb.point_tangent(x);
            return -dot(j.first, ja.point - j.point);
        };
        const CurveJet jb0 = eb.jet(t);
        const double htt = squared_magnitude(jb0.first) - dot(jb0.second, ja.point - jb0.point);
        const double nt = settle(slope_t, t, htt, rt);
        if (ns == s && nt == t) return std::nullopt;
        s = ns;
        t = nt;
        const std::optional<RefinedMinimum> r = judge(s, t, ea, domain_a, eb, domain_b, bounds_a, bounds_b, c);
        if (r) return r->isolated ? r : std::nullopt;
    }
    return std::nullopt;
}

// A minimum with both parameters inside the domains and `bounds`, isolated or
// where the curves touch within confusion, taken on by Newton on the
// gradient: the minimisation stops where the value stops falling, which a
// distance small beside the coordinates it comes from hides long before the
// gradient, taken from the difference of the points, is zero (and along the
// quartic valley of a touching contact far sooner); the parameters then come
// out to full precision. Where the point it reaches fails the tests, the
// minimum stays as it was. The jets at the minimum are `known`'s where it
// has them there (the objective the minimum was tested with).
RefinedMinimum polished(const RefinedMinimum& r, const CurveEvaluator& ea, const ParamDomain& domain_a,
                        const CurveEvaluator& eb, const ParamDomain& domain_b, const std::optional<Bounds1D>& bounds_a,
                        const std::optional<Bounds1D>& bounds_b, const std::optional<Bounds2D>& bounds, double c,
                        const PairObjective& known) {
    const double s = r.extremum.first_param;
    const double t = r.extremum.second_param;
    const bool touching = !r.isolated && r.extremum.distance <= c;
    if (!(r.isolated || touching) || at_end(s, bounds_a) || at_end(t, bounds_b) || !strictly_inside(s, t, bounds)) {
        return r;
    }
    const auto range = [](const std::optional<Bounds1D>& b) { return b.value_or(Bounds1D{-INFINITY, INFINITY}); };
    // Newton's steps are the last evaluations of the curves before the test.
    const PairObjective objective{ea, eb};
    const Point2D p = gradient_newton(s, t, objective, known, range(bounds ? bounds->x : std::nullopt),
                                      range(bounds ? bounds->y : std::nullopt),
                                      touching ? CONTACT_STEPS : GRADIENT_STEPS);
    if (p.x == s && p.y == t) return r;
    const std::optional<RefinedMinimum> q = judge(p.x, p.y, ea, domain_a, eb, domain_b, bounds_a, bounds_b, c, nullptr,
                                                  nullptr, &objective);
    // No farther than the rounding of the distance: at a minimum it is flat.
    const double rounding = rounding_of(std::max(reach_of(objective.a_point(p.x)), reach_of(objective.b_point(p.y))),
                                        r.extremum.distance);
    if (!q || q->isolated != r.isolated || !(q->extremum.distance <= r.extremum.distance + rounding)) return r;
    return *q;
}

// One seed minimised within `bounds` and tested; nothing when it fails a test.
// With `box` (whose sides are the bounds), an end on a side goes on inside it.
std::optional<RefinedMinimum> refine_one(const SeedPair& seed, PairObjective& objective, const CurveEvaluator& ea,
                                         const ParamDomain& domain_a, const CurveEvaluator& eb,
                                         const ParamDomain& domain_b, const std::optional<Bounds1D>& bounds_a,
                                         const std::optional<Bounds1D>& bounds_b, const std::optional<Bounds2D>& bounds,
                                         double c, const SeedBox* box = nullptr) {
    Point2D m = newton_min_2d(objective, {seed[0], seed[1]}, bounds, NEWTON_ITERATIONS, NEWTON_STEP_TOLERANCE);
    if (box != nullptr && on_side_of(*box, m.x, m.y, bounds_a, bounds_b)) {
        m = inside_box(objective, *box, m, bounds_a, bounds_b);
    }
    // The tests and the steps after them start from where the objective
    // evaluated the point.
    m = {near_period(&domain_a, m.x), near_period(&domain_b, m.y)};
    bool stalled = false;
    bool settled = false;
    // Only the objective has evaluated the curves since the seed.
    if (std::optional<RefinedMinimum> r = judge(m.x, m.y, ea, domain_a, eb, domain_b, bounds_a, bounds_b, c, &stalled,
                                                &settled, &objective)) {
        return settled && r->isolated
                   ? *r
                   : polished(*r, ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, c, objective);
    }
    if (!stalled || !strictly_inside(m.x, m.y, bounds)) return std::nullopt;
    return settled_minimum(m.x, m.y, ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, c, objective);
}

// Newton on the gradient of the objective from the seed of a box that holds at
// most one stationary point, each step shortened until the gradient's length
// falls, never leaving the box: the stationary point it converges to, or
// nothing.
template <class Objective>
std::optional<SeedPair> stationary_root(const Objective& objective, const SeedBox& box) {
    double s = box.seed[0];
    double t = box.seed[1];
    Jet2D j = objective(s, t);
    // The gradient's parts times the box's widths: what the value changes by
    // across the box along each parameter, so that the merit weighs both
    // curves alike however fast either runs through its parameter.
    const double ws = box.s_hi - box.s_lo;
    const double wt = box.t_hi - box.t_lo;
    const auto merit_of = [&](const Jet2D& x) {
        const double gs = x.gx * ws;
        const double gt = x.gy * wt;
        return gs * gs + gt * gt;
    };
    double merit = merit_of(j);
    for (std::uint32_t k = 0; k < ROOT_ITERATIONS; ++k) {
        if (merit == 0.0) return SeedPair{s, t};
        const double hxy = 0.5 * (j.hxy + j.hyx);
        const double det = j.hxx * j.hyy - hxy * hxy;
        if (!(det != 0.0) || !is_finite(det)) return std::nullopt;
        const double ds = -(j.hyy * j.gx - hxy * j.gy) / det;
        const double dt = -(j.hxx * j.gy - hxy * j.gx) / det;
        if (!is_finite(ds) || !is_finite(dt)) return std::nullopt;
        bool moved = false;
        double lambda = 1.0;
        for (int trial = 0; trial < ROOT_TRIALS; ++trial, lambda *= 0.5) {
            const double ns = s + lambda * ds;
            const double nt = t + lambda * dt;
            // A step lost in the parameters' rounding, and every shorter
            // one, leaves the point and its merit as they are.
            if (ns == s && nt == t) break;
            if (ns < box.s_lo || ns > box.s_hi || nt < box.t_lo || nt > box.t_hi) continue;
            const Jet2D next = objective(ns, nt);
            const double m = merit_of(next);
            if (!(m < merit)) continue;
            const bool small = std::abs(ns - s) <= (std::abs(s) + 1.0) * NEWTON_STEP_TOLERANCE &&
                               std::abs(nt - t) <= (std::abs(t) + 1.0) * NEWTON_STEP_TOLERANCE;
            s = ns;
            t = nt;
            j = next;
            merit = m;
            moved = true;
            if (small) return SeedPair{s, t};
            break;
        }
        // No shorter step lowers the gradient: within rounding of a root, or
        // none in the box.
        if (!moved) {
            const double step = std::abs(ds) / (std::abs(s) + 1.0) + std::abs(dt) / (std::abs(t) + 1.0);
            return step <= ROOT_CLOSE ? std::optional<SeedPair>(SeedPair{s, t}) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The least value over the box of the quadratic model of the objective at
// (s, t): the model's own minimum when it is convex and that lies inside,
// else the least of its minima along the four sides.
SeedPair model_minimum(const Jet2D& j, double s, double t, const SeedBox& box) noexcept {
    const double hxy = 0.5 * (j.hxy + j.hyx);
    const auto model = [&](double x, double y) {
        const double dx = x - s;
        const double dy = y - t;
        return j.gx * dx + j.gy * dy + 0.5 * (j.hxx * dx * dx + 2.0 * hxy * dx * dy + j.hyy * dy * dy);
    };
    const double det = j.hxx * j.hyy - hxy * hxy;
    if (j.hxx > 0.0 && det > 0.0) {
        const double x = s - (j.hyy * j.gx - hxy * j.gy) / det;
        const double y = t - (j.hxx * j.gy - hxy * j.gx) / det;
        if (x >= box.s_lo && x <= box.s_hi && y >= box.t_lo && y <= box.t_hi) return {x, y};
    }
    // Along a side the model is a parabola in the other parameter.
    SeedPair best{std::clamp(s, box.s_lo, box.s_hi), std::clamp(t, box.t_lo, box.t_hi)};
    double least = model(best[0], best[1]);
    const auto consider = [&](double x, double y) {
        const double v = model(x, y);
        if (v < least) {
            least = v;
            best = {x, y};
        }
    };
    for (const double x : {box.s_lo, box.s_hi}) {
        const double slope = j.gy + hxy * (x - s);
        const double y = j.hyy > 0.0 ? std::clamp(t - slope / j.hyy, box.t_lo, box.t_hi) : box.t_lo;
        consider(x, y);
        if (!(j.hyy > 0.0)) consider(x, box.t_hi);
    }
    for (const double y : {box.t_lo, box.t_hi}) {
        const double slope = j.gx + hxy * (y - t);
        const double x = j.hxx > 0.0 ? std::clamp(s - slope / j.hxx, box.s_lo, box.s_hi) : box.s_lo;
        consider(x, y);
        if (!(j.hxx > 0.0)) consider(box.s_hi, y);
    }
    return best;
}

// The minimum of the objective over a box from its seed: each step goes to
// the least point of the quadratic model over the box, pulled back towards
// the current point until the objective falls. Where the minimum lies
// beyond the box, the steps settle on its side within a few of them. Its
// many evaluations keep no jets: where it ends is evaluated again before any
// test.
SeedPair box_minimum(const PairObjective& pair, const SeedBox& box) {
    pair.forget();
    const auto objective = [&pair](double s, double t) { return pair.unkept(s, t); };
    double s = box.seed[0];
    double t = box.seed[1];
    Jet2D j = objective(s, t);
    for (std::uint32_t k = 0; k < BOX_STEPS; ++k) {
        const SeedPair m = model_minimum(j, s, t, box);
        const auto small_step = [&](double ns, double nt) {
            return std::abs(ns - s) <= (std::abs(s) + 1.0) * NEWTON_STEP_TOLERANCE &&
                   std::abs(nt - t) <= (std::abs(t) + 1.0) * NEWTON_STEP_TOLERANCE;
        };
        // A full step this small ends the descent whether or not it falls:
        // shorter ones cannot move the point further, so it is tried alone.
        const int trials = small_step(m[0], m[1]) ? 1 : BOX_TRIALS;
        bool moved = false;
        double lambda = 1.0;
        for (int trial = 0; trial < trials; ++trial, lambda *= 0.5) {
            const double ns = s + lambda * (m[0] - s);
            const double nt = t + lambda * (m[1] - t);
            const Jet2D next = objective(ns, nt);
            if (!(next.value < j.value)) continue;
            const bool small = small_step(ns, nt);
            s = ns;
            t = nt;
            j = next;
            moved = !small;
            break;
        }
        if (!moved) break;
    }
    return {s, t};
}

// The stationary point of a box that holds at most one: Newton on the
// gradient from the seed, else from the centres of the box's quarters (over
// a box where the distance is far from convex, as for uneven weights, the
// gradient's length can stall on the way from one start but not from all),
// else from where the minimisation over the box ends, which reaches a narrow
// basin the others miss. That end is pulled just inside the box: on a side at
// a knot the curve's derivatives are those of the span beyond.
template <class Objective>
std::optional<SeedPair> unique_root(const Objective& objective, const SeedBox& box) {
    if (const std::optional<SeedPair> root = stationary_root(objective, box)) return root;
    for (const double fs : {0.25, 0.75}) {
        for (const double ft : {0.25, 0.75}) {
            SeedBox quarter = box;
            quarter.seed = {box.s_lo + fs * (box.s_hi - box.s_lo), box.t_lo + ft * (box.t_hi - box.t_lo)};
            if (const std::optional<SeedPair> root = stationary_root(objective, quarter)) return root;
        }
    }
    const SeedPair end = box_minimum(objective, box);
    const double ms = INSIDE_SIDE * (box.s_hi - box.s_lo);
    const double mt = INSIDE_SIDE * (box.t_hi - box.t_lo);
    SeedBox settled = box;
    settled.seed = {std::clamp(end[0], box.s_lo + ms, box.s_hi - ms), std::clamp(end[1], box.t_lo + mt, box.t_hi - mt)};
    return stationary_root(objective, settled);
}

// The valley of a far pair's box at one sample of its first parameter.
struct ValleySample {
    double s;
    double t;       // the valley point: the nearest t in the box
    double slope;   // of the distance along the valley, a′·(a − b)
    Vector3D first; // a′
    Vector3D d;     // a − b
    double base;    // |a′|² less the coupling term
    bool inside;    // t inside the box, the distance convex along t there
    double turn;    // dt/ds along the valley
};

// Where the valley point at s is sought from: the valley runs smoothly
// across the box, from the last valley point along its direction there, bent
// through the one before it (at `earlier_s`, `earlier_t`); from a point held
// on a side, straight on through the last two; at the first samples, the
// last point.
TAVRILON_FORCE_INLINE double valley_guess(const ValleySample& previous, double earlier_s, double earlier_t, double s,
                                          int k, const SeedBox& box) noexcept {
    const double t = previous.t;
    if (k >= 1 && previous.inside) {
        const double w = s - previous.s;
        double next = t + previous.turn * w;
        if (k >= 2) {
            const double back = previous.s - earlier_s;
            next += (earlier_t - t + previous.turn * back) / (back * back) * (w * w);
        }
        return std::clamp(next, box.t_lo, box.t_hi);
    }
    if (k >= 2) return std::clamp(t + (t - earlier_t), box.t_lo, box.t_hi);
    return t;
}

// The nearest point of the second curve to a point `a` within the box's t,
// from t: its parameter; the tangent and the slope's rate along t at the last
// point where that rate was positive (0: at none); and, when a step too small
// to matter ends the search, the point there as the last one's moved along
// its tangent.
struct FootInBox {
    double t;
    Vector3D tangent;
    double curvature;
    std::optional<Point3D> point;
};

// Newton on the slope along t, kept in the box (the slope rises along t, so
// a clamped step is the nearest end).
TAVRILON_FORCE_INLINE FootInBox foot_in_box(const CurveEvaluator& eb, Point3D a, double t, const SeedBox& box) {
    FootInBox foot{t, {}, 0.0, std::nullopt};
    for (int i = 0; i < VALLEY_NEWTON; ++i) {
        const CurveJet jb = eb.jet(foot.t);
        const Vector3D d = jb.point - a;
        const double g = dot(jb.first, d);
        const double h = squared_magnitude(jb.first) + dot(jb.second, d);
        if (!(h > 0.0)) break;
        foot.tangent = jb.first;
        foot.curvature = h;
        const double next = std::clamp(foot.t - g / h, box.t_lo, box.t_hi);
        if (std::abs(next - foot.t) <= (std::abs(foot.t) + 1.0) * NEWTON_STEP_TOLERANCE) {
            foot.point = jb.point + (next - foot.t) * jb.first;
            foot.t = next;
            break;
        }
        foot.t = next;
    }
    return foot;
}

// The valley at s (the first curve's point and tangent `ja` there), its
// point sought from t. A valley point held on a side of the box is its
// neighbour's: only where both ends of a stretch lie inside is a hidden turn
// sought.
TAVRILON_FORCE_INLINE ValleySample valley_sample(const CurveEvaluator& eb, const CurveJet& ja, double s, double t,
                                                 const SeedBox& box) {
    const FootInBox foot = foot_in_box(eb, ja.point, t, box);
    const Vector3D d = ja.point - (foot.point ? *foot.point : eb.point(foot.t));
    const double slope = dot(ja.first, d);
    const bool inside = foot.t > box.t_lo && foot.t < box.t_hi && foot.curvature > 0.0;
    double base = squared_magnitude(ja.first);
    double turn = 0.0;
    if (inside) {
        const double coupling = dot(ja.first, foot.tangent);
        turn = coupling / foot.curvature;
        base -= coupling * turn;
    }
    return {s, foot.t, slope, ja.first, d, base, inside, turn};
}

// The minima of the valley over the stretch between two samples, each
// visited as that stretch of the box with its start: where the slope turns
// from falling to rising at the samples (from the middle), and where both
// valley points lie inside, at the rises of the slope's Hermite interpolant
// (with a turn at the samples a single rise is that turn).
template <class Visit>
TAVRILON_FORCE_INLINE void visit_stretch(const ValleySample& previous, const ValleySample& at, const SeedBox& box,
                                         Visit& visit) {
    const double width = at.s - previous.s;
    const auto visit_at = [&](double x) {
        SeedBox part = box;
        part.s_lo = previous.s;
        part.s_hi = at.s;
        part.seed = {previous.s + x * width, previous.t + x * (at.t - previous.t)};
        visit(part);
    };
    const bool turns = previous.slope < 0.0 && at.slope >= 0.0;
    if (turns) visit_at(0.5);
    if (at.inside && previous.inside) {
        // The rates times the width: a″·width is the change of a′.
        const Vector3D bend = at.first - previous.first;
        const HermiteRises rises = hermite_rises(previous.slope, previous.base * width + dot(bend, previous.d),
                                                 at.slope, at.base * width + dot(bend, at.d));
        if (!turns || rises.count > 1) {
            for (std::size_t i = 0; i < rises.count; ++i) visit_at(rises.at[i]);
        }
    }
}

// The stretches of a box's first parameter over which the distance along
// its valley has a minimum. Over a box where ½|a(s) − b(t)|² is convex in t
// for each s, the nearest t(s) in the box is unique and the distance along
// that valley, h(s), has slope g = ∂/∂s of it at (s, t(s)); `visit` gets, as a
// box with its start, each stretch between samples where that slope turns
// from falling to rising: at the samples, or between them by the Hermite
// interpolant of the slope (a dip narrower than the samples' spacing beside a
// saddle of the valley). The slope's rate is the Schur complement of the
// Hessian, |a′|² + a″·D − (a′·b′)²/(|b′|² − b″·D) (no last term where t is
// held on a side), with a″ over a stretch from the difference of a′ across
// it: within a piece the curve is a polynomial, and the samples need only
// first derivatives. Out of line: the other seed kinds need none of its state.
template <class Visit>
TAVRILON_NOINLINE void for_valley_minima(const CurveEvaluator& ea, const CurveEvaluator& eb, const SeedBox& box,
                                         Visit&& visit) {
    // The last sample, carried field by field (so kept in registers, where a
    // whole sample carried from one round to the next is not).
    double previous_s = box.s_lo;
    double previous_t = box.seed[1];
    double previous_slope = 0.0;
    Vector3D previous_first{};
    Vector3D previous_d{};
    double previous_base = 0.0;
    bool previous_inside = false;
    double previous_turn = 0.0;
    double earlier_s = box.s_lo;
    double earlier_t = box.seed[1];  // the valley point two samples back
    for (int k = 0; k <= VALLEY_SAMPLES; ++k) {
        const double f = static_cast<double>(k) / VALLEY_SAMPLES;
        const double s = k == VALLEY_SAMPLES ? box.s_hi : box.s_lo + f * (box.s_hi - box.s_lo);
        const CurveJet ja = ea.point_tangent(s);
        const ValleySample previous{previous_s, previous_t,    previous_slope,  previous_first,
                                    previous_d, previous_base, previous_inside, previous_turn};
        const ValleySample at = valley_sample(eb, ja, s, valley_guess(previous, earlier_s, earlier_t, s, k, box), box);
        if (k > 0) visit_stretch(previous, at, box, visit);
        earlier_s = previous_s;
        earlier_t = previous_t;
        previous_s = at.s;
        previous_t = at.t;
        previous_slope = at.slope;
        previous_first = at.first;
        previous_d = at.d;
        previous_base = at.base;
        previous_inside = at.inside;
        previous_turn = at.turn;
    }
}

// A minimum from a seed box, with reach of two box widths: the boxes next
// to its own.
RefinedMinimum reach(RefinedMinimum r, const SeedBox& box) noexcept {
    r.s_reach = 2.0 * std::max(box.s_hi - box.s_lo, box.s_width);
    r.t_reach = 2.0 * std::max(box.t_hi - box.t_lo, box.t_width);
    return r;
}

// The box with each upper side inside its domain moved one double inside,
// the seed with it: on a knot the curves are evaluated on the span that
// starts there, whose derivatives would hold a search on a side towards which
// the box's own span rises.
SeedBox inside_upper_sides(const SeedBox& box, const std::optional<Bounds1D>& bounds_a,
                           const std::optional<Bounds1D>& bounds_b) noexcept {
    const auto inside = [](double lo, double hi, const std::optional<Bounds1D>& bounds) {
        return hi > lo && !at_end(hi, bounds) ? next_below(hi) : hi;
    };
    SeedBox inner = box;
    inner.s_hi = inside(box.s_lo, box.s_hi, bounds_a);
    inner.t_hi = inside(box.t_lo, box.t_hi, bounds_b);
    inner.seed = {std::min(box.seed[0], inner.s_hi), std::min(box.seed[1], inner.t_hi)};
    return inner;
}

// Gauss–Newton on a(s) − b(t) = 0 from a seed; the point it ends at when that
// lies in the box (else the seed).
SeedPair gauss_newton(const CurveEvaluator& ea, const CurveEvaluator& eb, const SeedBox& box) {
    double s = box.seed[0];
    double t = box.seed[1];
    // The point two steps back: each step depends on its point alone, so
    // steps that come back to it alternate between two points from there on
    // (where the curves do not meet, the steps settle on their nearest points
    // to within rounding, and can swing between two neighbouring doubles),
    // and the iterations left end on the one their count's parity says.
    double back_s = NAN;
    double back_t = NAN;
    for (std::uint32_t k = 0; k < GAUSS_NEWTON_ITERATIONS; ++k) {
        const CurveJet ja = ea.point_tangent(s);
        const CurveJet jb = eb.point_tangent(t);
        const std::optional<std::array<double, 2>> step = meeting_step(ja.first, -1.0 * jb.first, ja.point - jb.point);
        if (!step) break;
        // Free steps: a clamped step can stall on the side of the box.
        const double ns = s - (*step)[0];
        const double nt = t - (*step)[1];
        const bool still = ns == s && nt == t;
        if (k > 0 && same_double(ns, back_s) && same_double(nt, back_t)) {
            if ((GAUSS_NEWTON_ITERATIONS - 1 - k) % 2 == 0) {
                s = ns;
                t = nt;
            }
            break;
        }
        back_s = s;
        back_t = t;
        s = ns;
        t = nt;
        if (still) break;
    }
    const double ws = GAUSS_NEWTON_BOX_SLACK * (box.s_hi - box.s_lo);
    const double wt = GAUSS_NEWTON_BOX_SLACK * (box.t_hi - box.t_lo);
    if (!(s >= box.s_lo - ws && s <= box.s_hi + ws && t >= box.t_lo - wt && t <= box.t_hi + wt)) return box.seed;
    return {std::clamp(s, box.s_lo, box.s_hi), std::clamp(t, box.t_lo, box.t_hi)};
}

// The last seeds refined, each with its fallback and what they led to: seeds
// repeat (a corner of the domains starts several cells of a grid), and what
// a seed leads to depends on it alone (its refinement first evaluates the
// objective there, and takes nothing else from earlier ones).
class RecentSeeds {
public:
    // What the very same seed and fallback led to, when they are among them.
    const std::optional<RefinedMinimum>* find(const SeedPair& seed, const SeedPair& fallback) const noexcept {
        for (std::size_t k = 0; k < std::min(count_, RECENT_SEEDS); ++k) {
            const Entry& e = entries_[k];
            if (same_double(e.seed[0], seed[0]) && same_double(e.seed[1], seed[1]) &&
                same_double(e.fallback[0], fallback[0]) && same_double(e.fallback[1], fallback[1])) {
                return &e.result;
            }
        }
        return nullptr;
    }

    void add(const SeedPair& seed, const SeedPair& fallback, const std::optional<RefinedMinimum>& result) noexcept {
        entries_[count_ % RECENT_SEEDS] = {seed, fallback, result};
        ++count_;
    }

private:
    struct Entry {
        SeedPair seed;
        SeedPair fallback;
        std::optional<RefinedMinimum> result;
    };
    std::array<Entry, RECENT_SEEDS> entries_;  // read only once written
    std::size_t count_ = 0;
};

}  // namespace

bool passes_minimum_tests(double s, double t, const CurveEvaluator& ea, const ParamDomain& domain_a,
                          const CurveEvaluator& eb, const ParamDomain& domain_b, double confusion) {
    return judge(s, t, ea, domain_a, eb, domain_b, domain_a.search_bounds(), domain_b.search_bounds(), confusion)
        .has_value();
}

std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedPair> seeds,
                                              const Tolerance& tol, std::span<const SeedPair> fallbacks) {
    const std::optional<Bounds1D> bounds_a = domain_a.search_bounds();
    const std::optional<Bounds1D> bounds_b = domain_b.search_bounds();
    const std::optional<Bounds2D> bounds = bounds_a || bounds_b ? std::optional<Bounds2D>(Bounds2D{bounds_a, bounds_b})
                                                                : std::nullopt;
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    PairObjective objective{ea, eb, &domain_a, &domain_b};
    std::vector<RefinedMinimum> found;
    found.reserve(seeds.size());
    const auto refined = [&](const SeedPair& seed) {
        return refine_one(seed, objective, ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, tol.confusion);
    };
    RecentSeeds recent;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const SeedPair fallback = i < fallbacks.size() ? fallbacks[i] : SeedPair{NAN, NAN};
        std::optional<RefinedMinimum> r;
        if (const std::optional<RefinedMinimum>* known = recent.find(seeds[i], fallback)) {
            r = *known;
        } else {
            r = refined(seeds[i]);
            if (!r && !std::isnan(fallback[0])) r = refined(fallback);
            recent.add(seeds[i], fallback, r);
        }
        if (r) found.push_back(*r);
    }
    return found;
}

// Refining seed boxes over two curves: each kind of box its own way, with
// minimisation within the box and, where that ends on a side, over the whole
// domains.
struct BoxRefiner {
    const CurveEvaluator& ea;
    const ParamDomain& domain_a;
    const CurveEvaluator& eb;
    const ParamDomain& domain_b;
    const std::optional<Bounds1D>& bounds_a;
    const std::optional<Bounds1D>& bounds_b;
    PairObjective& objective;
    const std::optional<Bounds2D>& whole;
    double c;

    TAVRILON_FORCE_INLINE std::optional<RefinedMinimum> refine(const SeedPair& start,
                                                               const std::optional<Bounds2D>& bounds,
                                                               const SeedBox* box = nullptr) const {
        return refine_one(start, objective, ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, c, box);
    }

    // A minimum of the box held on a side inside the domains is none of the
    // curves': the distance falls on beyond it, and the minimisation goes on
    // over the whole domains from there.
    TAVRILON_FORCE_INLINE bool on_side(const SeedBox& box, const RefinedMinimum& r) const {
        return on_side_of(box, r.extremum.first_param, r.extremum.second_param, bounds_a, bounds_b);
    }

    // A leaf's minimisation goes on inside its sides (refine_one), and a
    // point on or beyond the pulled sides counts as held there.
    TAVRILON_FORCE_INLINE bool held(const SeedBox& box, double s, double t) const {
        const double ms = INSIDE_SIDE * (box.s_hi - box.s_lo);
        const double mt = INSIDE_SIDE * (box.t_hi - box.t_lo);
        return ((s <= box.s_lo + ms || s >= box.s_hi - ms) && !at_end(s, bounds_a)) ||
               ((t <= box.t_lo + mt || t >= box.t_hi - mt) && !at_end(t, bounds_b));
    }

    // The minimisation within the box from `start`, going on over the whole
    // domains from a point held on its sides.
    TAVRILON_FORCE_INLINE std::optional<RefinedMinimum> settle(const SeedBox& box,
                                                               const std::optional<Bounds2D>& bounds,
                                                               const SeedPair& start) const {
        const std::optional<RefinedMinimum> r = refine(start, bounds, &box);
        if (!r || !held(box, r->extremum.first_param, r->extremum.second_param)) return r;
        return refine({r->extremum.first_param, r->extremum.second_param}, whole);
    }

    // At most one stationary point: it is a minimum or there is none.
    // Newton on the gradient finds it from most seeds; where it does not
    // (the distance may be far from convex over the box), the minimisation
    // within the box still reaches a minimum inside it, dropped on a side.
    TAVRILON_FORCE_INLINE std::optional<RefinedMinimum> unique_minimum(const SeedBox& box,
                                                                       const std::optional<Bounds2D>& bounds) const {
        if (const std::optional<SeedPair> root = unique_root(objective, box)) {
            bool stalled = false;
            bool settled = false;
            // Only the objective has evaluated the curves since the seed.
            std::optional<RefinedMinimum> r = judge(
                (*root)[0], (*root)[1], ea, domain_a, eb, domain_b, bounds_a, bounds_b, c,
                strictly_inside((*root)[0], (*root)[1], bounds) ? &stalled : nullptr, &settled, &objective);
            if (!r && stalled) {
                r = settled_minimum((*root)[0], (*root)[1], ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, c,
                                    objective);
            } else if (r && !(settled && r->isolated)) {
                r = polished(*r, ea, domain_a, eb, domain_b, bounds_a, bounds_b, bounds, c, objective);
            }
            return r;
        }
        const std::optional<RefinedMinimum> r = refine(box.seed, bounds);
        if (r && !on_side(box, *r)) return r;
        return std::nullopt;
    }

    // Far pieces: most hold no minimum and reach a side in a few steps; a
    // minimum of the box on a side is left to the pair beyond it.
    TAVRILON_FORCE_INLINE void far_minima(const SeedBox& box, const std::optional<Bounds2D>& bounds,
                                          std::vector<RefinedMinimum>& found) const {
        // The last sample is taken inside the box's upper side: on that
        // side, at a knot, the derivatives are those of the span beyond.
        SeedBox sampled = box;
        sampled.s_hi = pulled_inside(box, bounds_a, bounds_b).s_hi;
        for_valley_minima(ea, eb, sampled, [&](const SeedBox& part) {
            const SeedPair end = box_minimum(objective, part);
            if (on_side(box, {{end[0], end[1], 0.0}, false})) return;
            // The model steps stop where the distance no longer falls
            // by more than its rounding; the minimiser takes the last
            // steps by the gradient.
            const std::optional<RefinedMinimum> r = refine(end, bounds);
            if (r && !on_side(box, *r)) found.push_back(reach(*r, box));
        });
    }

    // A leaf, or a box of another kind: the minimisation within the box from
    // its seed, then from Gauss–Newton's crossing inside it, and last (with
    // `whole_fallback`) over the whole domains, as for grid seeds.
    TAVRILON_FORCE_INLINE std::optional<RefinedMinimum> leaf_minimum(const SeedBox& box,
                                                                     const std::optional<Bounds2D>& bounds,
                                                                     bool whole_fallback) const {
        if (const std::optional<RefinedMinimum> r = settle(box, bounds, box.seed)) return r;
        // The minimisation can stall where the parametrisations are very
        // uneven (narrow spans, weights); Gauss–Newton on a(s) = b(t) inside
        // the box reaches a crossing there, and the minimisation confirms it.
        const SeedPair start = gauss_newton(ea, eb, box);
        if (start[0] != box.seed[0] || start[1] != box.seed[1]) {
            if (const std::optional<RefinedMinimum> r = settle(box, bounds, start)) return r;
        }
        if (!whole_fallback) return std::nullopt;
        return refine(box.seed, whole);
    }
};

std::vector<RefinedMinimum> refine_candidates(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::span<const SeedBox> seeds,
                                              const Tolerance& tol, bool whole_fallback) {
    const std::optional<Bounds1D> bounds_a = domain_a.search_bounds();
    const std::optional<Bounds1D> bounds_b = domain_b.search_bounds();
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    PairObjective objective{ea, eb, &domain_a, &domain_b};
    const std::optional<Bounds2D> whole = bounds_a || bounds_b ? std::optional<Bounds2D>(Bounds2D{bounds_a, bounds_b})
                                                               : std::nullopt;
    const BoxRefiner refiner{ea, domain_a, eb, domain_b, bounds_a, bounds_b, objective, whole, tol.confusion};
    std::vector<RefinedMinimum> found;
    found.reserve(seeds.size());
    for (const SeedBox& given : seeds) {
        // A minimum held on a side of a leaf is minimised on over the whole
        // domains; the other kinds drop it, so their upper sides are moved in.
        SeedBox inner;
        const SeedBox& box = given.kind == SeedKind::Leaf ? given
                                                          : (inner = inside_upper_sides(given, bounds_a, bounds_b));
        const std::optional<Bounds2D> bounds(Bounds2D{Bounds1D{box.s_lo, box.s_hi}, Bounds1D{box.t_lo, box.t_hi}});
        if (box.kind == SeedKind::Far) {
            refiner.far_minima(box, bounds, found);
            continue;
        }
        const std::optional<RefinedMinimum> r = box.kind == SeedKind::Unique
                                                    ? refiner.unique_minimum(box, bounds)
                                                    : refiner.leaf_minimum(box, bounds, whole_fallback);
        if (r) found.push_back(reach(*r, box));
    }
    return found;
}

}  // namespace tavrilon
