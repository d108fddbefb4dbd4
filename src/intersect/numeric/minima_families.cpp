#include "intersect/numeric/minima_families.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "intersect/numeric/coinciding_minima.hpp"
#include "intersect/numeric/curve_evaluator.hpp"
#include "intersect/numeric/valley_gap.hpp"
#include "intersect/numeric/valley_merge.hpp"
#include "math/curve_sides.hpp"
#include "math/newton_min_1d.hpp"
#include "math/one_sided_minimum.hpp"
#include "math/small_sort.hpp"
#include "math/stationary_slack.hpp"
#include "values/platform.hpp"

namespace tavrilon {

namespace {

// Minima next to each other along the first curve that may be one valley:
// each is compared with this many that follow it.
constexpr std::size_t NEIGHBOURS = 3;
// The fractions of the way to a neighbour at which the valley beside a minimum
// is probed for a slope: from the first, growing by the ratio.
constexpr double SLOPE_FIRST = 0x1p-30;
constexpr double SLOPE_RATIO = 16.0;
constexpr double SLOPE_LAST = 0x1p-4;
// Probes of the valley on the rest of the way, evenly spaced.
constexpr int SLOPE_PROBES = 8;
// Minima within this multiple of confusion are probed for a slope unless
// the distance rises both ways from them along each curve.
constexpr double SLOPE_REACH = 256.0;
// Newton steps for the foot at each of them, from the one before.
constexpr int WALK_STEPS = 8;
// How many confusions beyond a crossing's distance its curves' derivatives
// must put the first probe towards another crossing for the two to part
// with no probe.
constexpr double PARTING = 4.0;
// Steps along a family from its kept minimum to a base parameter, the foot
// followed from one to the next.
constexpr int ANCHOR_STEPS = 8;
// The search for an anchor's foot: Newton iterations, the relative step
// below which it stops, and the steps by the slope after it.
constexpr std::uint32_t ANCHOR_ITERATIONS = 100;
constexpr double ANCHOR_STEP_TOLERANCE = 1e-14;
constexpr int ANCHOR_SLOPE_STEPS = 8;

// Whether the distance does not fall beyond `slack` on either side of x
// along one curve (`first`: the first of the pair, D = d), the other held:
// the first-order part of one_sided_minimum on x's sides (curve_sides.hpp).
bool holds_both_ways(const CurveEvaluator& e, double x, const std::optional<Bounds1D>& bounds, Vector3D d, bool first,
                     const SlopeSlack& slack) {
    const CurveSides sides = curve_sides(e, x, bounds, side_derivatives(e.point_tangent(x).first, {}));
    const ParamSides held = ParamSides::fixed();
    return (first ? one_sided_minimum(sides.view(), held, d, slack, slack, false)
                  : one_sided_minimum(held, sides.view(), d, slack, slack, false))
        .first_order;
}

// Whether a minimum is one beyond doubt: along each curve the distance does
// not fall on either side beyond a small fraction of it (the foot of the
// perpendicular there, or the minimum held at an end or a corner).
// `d` is the difference of its points, a's less b's.
bool resolved(const CurveEvaluator& ea, const ParamDomain& domain_a, const CurveEvaluator& eb,
              const ParamDomain& domain_b, const CurveCurveExtremum& at, Vector3D d) {
    const SlopeSlack slack = even_slack(STATIONARY * magnitude(d));
    return holds_both_ways(ea, at.first_param, domain_a.search_bounds(), d, true, slack) &&
           holds_both_ways(eb, at.second_param, domain_b.search_bounds(), d, false, slack);
}

// Valleys of two general curves, anchored on the first curve's base
// parameter, else the second's.
struct GeneralValleys {
    const CurveEvaluator& a;
    const ParamDomain& domain_a;
    const CurveEvaluator& b;
    const ParamDomain& domain_b;
    double confusion;

    // The distance at a point of the straight parameter path between two
    // minima: at least the valley's there.
    double probe(const CurveCurveExtremum& k, double f, double ds, double dt) const {
        return distance(a.point(k.first_param + f * ds), b.point(k.second_param + f * dt));
    }
    // The valley there: the point of the first curve against the second near
    // the path, within the t between the two minima.
    double valley(const CurveCurveExtremum& k, double f, double ds, double dt) const {
        return valley_gap(a, b, k.first_param + f * ds, k.second_param + f * dt, k.second_param, k.second_param + dt);
    }
    // The valley at the fractions i / n (i = 1 .. n − 1) of the way from k,
    // handed to `visit(along, on)` until it returns false: each foot sought
    // from the straight way (along) and followed along the valley's course
    // from the one before (on, followed_foot), as that course in t can stray
    // far from the straight way on a long one or along a rational curve. The
    // last foot followed, nothing when a visit failed.
    template <class Visit>
    std::optional<double> walk_valley(const CurveCurveExtremum& k, double ds, double dt, int n, Visit&& visit) const {
        double t = k.second_param;
        const double hi = k.second_param + dt;
        CurveJet from = a.point_tangent(k.first_param);
        double s = k.first_param;
        for (int i = 1; i < n; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(n);
            const double next = k.first_param + f * ds;
            const CurveJet p = a.point_tangent(next);
            const NearestFoot along = nearest_foot(p.point, b, k.second_param + f * dt, k.second_param, hi);
            const NearestFoot on = followed_foot(from, p.point, next - s, b, t, k.second_param, hi);
            if (!visit(along, on)) return std::nullopt;
            t = on.t;
            s = next;
            from = p;
        }
        return t;
    }
    // Where the feet followed from k, the last at `last` (n − 1 of them),
    // end at k + ds on the first curve: how far from k + dt on the second,
    // and how far from k's own t (from one point of the first curve every
    // foot on a circle about it is as near, and two valleys can fall side
    // by side: neither is the other's).
    std::pair<double, double> end_of_walk(const CurveCurveExtremum& k, double ds, double dt, double last) const {
        const double target = k.second_param + dt;
        const double end = nearest_foot(a.point(k.first_param + ds), b, last, k.second_param, target, WALK_STEPS).t;
        return {std::abs(end - target), std::abs(end - k.second_param)};
    }
    // The valley from k, nothing when it lies above `top` at one of the
    // fractions i / n or does not lead to k + (ds, dt); else the lowest of
    // the valley along the feet followed from k's own (one sought from the
    // straight way can jump to another valley).
    std::optional<double> lowest_below(const CurveCurveExtremum& k, double ds, double dt, int n, double top) const {
        double lowest = INFINITY;
        const std::optional<double> last = walk_valley(k, ds, dt, n,
                                                       [&](const NearestFoot& along, const NearestFoot& on) {
                                                           if (!(std::min(on.gap, along.gap) <= top)) return false;
                                                           lowest = std::min(lowest, on.gap);
                                                           return true;
                                                       });
        if (!last) return std::nullopt;
        // Nearer q's t than k's own: the walk went down q's valley.
        const auto [to_target, from_start] = end_of_walk(k, ds, dt, *last);
        return to_target < from_start || dt == 0.0 ? std::optional<double>(lowest) : std::nullopt;
    }
    // Whether k's distance and the valley at `probes` evenly spaced points
    // of the way from k stay within `within` of the distance d, the feet
    // followed along the second curve reaching k + (ds, dt): within half a
    // probe's share of dt (from one point of the first curve every foot on a
    // circle about it is as near, but that is no valley along the first).
    bool flat_valley(const CurveCurveExtremum& k, double ds, double dt, double d, double within, int probes) const {
        if (!(std::abs(k.distance - d) <= within)) return false;
        const std::optional<double> last = walk_valley(k, ds, dt, probes + 1,
                                                       [&](const NearestFoot& along, const NearestFoot& on) {
                                                           return std::abs(std::min(on.gap, along.gap) - d) <= within;
                                                       });
        return last && end_of_walk(k, ds, dt, *last).first <= 0.5 * std::abs(dt) / static_cast<double>(probes + 1);
    }
    // Whether the distance stays within `within` of d from k to k + (ds, dt)
    // at `probes` points: on the straight way in the parameters, or along the
    // valley itself (where a curve's speed varies, as on a rational straight
    // run or a circle's rational image, the two part).
    bool flat(const CurveCurveExtremum& k, double ds, double dt, double d, double within, int probes) const {
        return flat_between(*this, k, ds, dt, d, within, probes) || flat_valley(k, ds, dt, d, within, probes);
    }

    // Side 0: the first curve's base parameter against its foot on the
    // second curve, followed along the family from k; side 1 the other way
    // round. Nothing where the
    // point there is no minimum: a family of equal minima can end on a
    // corner beyond which the distance falls, and the nearest point on the
    // flat side of it comes out a double short of the corner, so the doubles
    // on either side of the anchor must pass the tests too.
    std::optional<ValleyAnchor> anchor(const CurveCurveExtremum& k, int side) const {
        ValleyAnchor r = side == 0 ? anchor_on(a, domain_a, b, domain_b, k.first_param, k.second_param, k.distance)
                                   : anchor_on(b, domain_b, a, domain_a, k.second_param, k.first_param, k.distance);
        if (side == 1) r = {{r.at.second_param, r.at.first_param, r.at.distance}, r.dt, r.ds};
        const double s = r.at.first_param;
        const double t = r.at.second_param;
        const auto minimum = [&](double x, double y) {
            return passes_minimum_tests(x, y, a, domain_a, b, domain_b, confusion);
        };
        if (!minimum(s, t) || !minimum(std::nextafter(s, INFINITY), std::nextafter(t, INFINITY)) ||
            !minimum(std::nextafter(s, -INFINITY), std::nextafter(t, -INFINITY))) {
            return std::nullopt;
        }
        return r;
    }

private:
    // The foot on y of x's point at x_from + dx, followed from the foot
    // y_from of x_from in ANCHOR_STEPS steps (within `range`): each from the
    // one before moved by the rate at which the foot moves there (the
    // valley's course to first order), or from the one before itself where
    // that lies nearer (past a corner the rate of the span before misleads).
    // A search from y_from alone can fall into another foot, or stall on a
    // corner of y, far along a family.
    static double follow_foot(const CurveEvaluator& x, const CurveEvaluator& y, double x_from, double dx, double y_from,
                              Bounds1D range) {
        // Where x stays, so does the foot (from a point every foot of a
        // circle about it is as near: Newton there follows rounding).
        if (dx == 0.0) return y_from;
        double s = x_from;
        double t = y_from;
        CurveJet jx = x.jet(s);
        for (int i = 1; i <= ANCHOR_STEPS; ++i) {
            const double next = x_from + dx * (static_cast<double>(i) / ANCHOR_STEPS);
            const CurveJet jn = x.jet(next);
            t = followed_foot(jx, jn.point, next - s, y, t, range.lo, range.hi).t;
            s = next;
            jx = jn;
        }
        return t;
    }

    // x's base parameter and its foot on y followed along the family from
    // the kept minimum (x_from, y_from) at distance d, with the differences
    // from it along the family, first on x (on a closed curve the family can
    // reach the base either way round: the way whose foot keeps nearer the
    // family's distance; on a closed y the foot is followed unwrapped).
    static ValleyAnchor anchor_on(const CurveEvaluator& x, const ParamDomain& domain_x, const CurveEvaluator& y,
                                  const ParamDomain& domain_y, double x_from, double y_from, double d) {
        const double xb = domain_x.base();
        const Point3D p = x.point(xb);
        const auto objective = [&](double t) {
            const CurveJet j = y.jet(t);
            const Vector3D v = j.point - p;
            return Jet1D{0.5 * squared_magnitude(v), dot(j.first, v), squared_magnitude(j.first) + dot(j.second, v)};
        };
        std::optional<Bounds1D> bounds = domain_y.search_bounds();
        const Bounds1D range = bounds ? *bounds : Bounds1D{-INFINITY, INFINITY};
        double dx = domain_x.difference(xb, x_from);
        double start = follow_foot(x, y, x_from, dx, y_from, range);
        // The other way round only where this way's foot parts from the
        // family's distance.
        const double off = std::abs(distance(y.point(start), p) - d);
        if (domain_x.is_periodic() && dx != 0.0 && !(off <= rounding_of(reach_of(p), d))) {
            const double other = dx > 0.0 ? dx - domain_x.period() : dx + domain_x.period();
            const double t = follow_foot(x, y, x_from, other, y_from, range);
            if (std::abs(distance(y.point(t), p) - d) < off) {
                dx = other;
                start = t;
            }
        }
        // Where y's own base is as near (a circle about x's base: every
        // point of it is a foot), the search starts there, so that the
        // family is reported at both bases. The search runs from the base
        // itself (where a closed curve's point is exact), `turns` the
        // periods between it and the foot followed.
        const double nearest = distance(y.point(start), p);
        double turns = 0.0;
        if (distance(y.point(domain_y.base()), p) <= nearest + rounding_of(reach_of(p), nearest)) {
            if (domain_y.is_periodic()) turns = start + domain_y.difference(domain_y.base(), start) - domain_y.base();
            start = domain_y.base();
        }
        // On a closed curve the search keeps within half a period of its
        // start: unbounded, the steps can wander off to parameters too large
        // to hold the foot's precision.
        if (domain_y.is_periodic()) bounds = Bounds1D{start - 0.5 * domain_y.period(), start + 0.5 * domain_y.period()};
        double yb = newton_min_1d(objective, start, bounds, ANCHOR_ITERATIONS, ANCHOR_STEP_TOLERANCE);
        // The minimisation stops where the value stops falling; the slope,
        // from the difference of the points, takes the foot on to where the
        // tests of a minimum can tell it.
        Jet1D j = objective(yb);
        for (int k = 0; k < ANCHOR_SLOPE_STEPS && j.curvature > 0.0; ++k) {
            double next = yb - j.slope / j.curvature;
            if (bounds) next = std::clamp(next, bounds->lo, bounds->hi);
            if (next == yb) break;
            const Jet1D there = objective(next);
            if (!(std::abs(there.slope) < std::abs(j.slope))) break;
            yb = next;
            j = there;
        }
        const double dy = yb + turns - y_from;
        yb = domain_y.wrap(yb);
        return {{xb, yb, magnitude(y.point(yb) - p)}, dx, dy};
    }
};

}  // namespace

namespace {

// The kept minima as they are, when no extra minimum comes to them.
std::vector<CurveCurveExtremum> extrema_of(const std::vector<RefinedMinimum>& kept) {
    std::vector<CurveCurveExtremum> out;
    out.reserve(kept.size());
    for (const RefinedMinimum& k : kept) out.push_back(k.extremum);
    return out;
}

// A minimum taking part in the families: kept (`old`) or new.
struct Member {
    CurveCurveExtremum at;
    bool isolated;
    bool old;
    double s_reach;
    double t_reach;
    // Whether it lies on the flank of a contact (MinimaFamilies::on_flank),
    // found once when first asked: −1 not yet.
    mutable std::int8_t flank = -1;
    // Its points on each curve, and the gap between its first curve's point
    // and the second curve's jet there (the valley's start at it), found
    // once for the families.
    Point3D on_a{};
    Point3D on_b{};
    double gap = 0.0;
    // The curves' first and second derivatives there, found for a member
    // within confusion of the other curve (zero otherwise).
    Vector3D a1{};
    Vector3D a2{};
    Vector3D b1{};
    Vector3D b2{};
    // Its family's next member towards the root (MinimaFamilies), whether
    // its family holds minima with distinct parameters, its run's next
    // member towards the run's root (the run: the minima made one with it as
    // one contact or one family of equal minima, not those on a slope of
    // it; in what the struct pads anyway), and its place in the order of the
    // first parameter.
    std::size_t root = 0;
    bool grew = false;
    std::uint32_t run = 0;
    std::size_t position = 0;
};

// The kept minima, then the distinct extra ones that are new: an extra
// minimum coinciding with a kept one is that one, found where its distance is
// lower when it is (the twin's point and mark replace the kept one's).
std::vector<Member> members_of(const std::vector<RefinedMinimum>& kept, const std::vector<RefinedMinimum>& distinct,
                               const SameMinimum& same) {
    std::vector<Member> members;
    members.reserve(kept.size() + distinct.size());
    for (const RefinedMinimum& k : kept) members.push_back({k.extremum, k.isolated, true, 0.0, 0.0});
    const std::size_t old_count = members.size();
    for (const RefinedMinimum& r : distinct) {
        const auto twin = std::find_if(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(old_count),
                                       [&](const Member& k) { return same(k.at, r.extremum); });
        if (twin == members.begin() + static_cast<std::ptrdiff_t>(old_count)) {
            members.push_back({r.extremum, r.isolated, false, r.s_reach, r.t_reach});
        } else if (total_order_less(r.extremum.distance, twin->at.distance)) {
            twin->at = r.extremum;
            twin->isolated = r.isolated;
        }
    }
    return members;
}

// The members' indices in the order of the first parameter and in that of
// the second.
struct NeighbourOrders {
    std::vector<std::size_t> both;  // by the first, then by the second
    std::span<const std::size_t> by_first() const { return {both.data(), both.size() / 2}; }
    std::span<const std::size_t> by_second() const { return {both.data() + both.size() / 2, both.size() / 2}; }
};

// Ties in one parameter (minima on one end or corner of a curve) go in the
// order of the other, so that one minimum found twice there lies next to
// itself. The keys sit together, for a sort without indirection.
NeighbourOrders neighbour_orders(const std::vector<Member>& members) {
    const std::size_t m = members.size();
    NeighbourOrders orders{std::vector<std::size_t>(2 * m)};
    struct Key {
        double s;
        double t;
        std::size_t k;
    };
    // On the stack for few members.
    std::array<Key, SMALL_SORT_FEW> few;
    std::vector<Key> many(m <= SMALL_SORT_FEW ? 0 : m);
    std::span<Key> keys = m <= SMALL_SORT_FEW ? std::span<Key>(few.data(), m) : std::span<Key>(many);
    for (std::size_t k = 0; k < m; ++k) keys[k] = {members[k].at.first_param, members[k].at.second_param, k};
    stable_sort_few(keys, [](const Key& x, const Key& y) { return x.s < y.s || (x.s == y.s && x.t < y.t); });
    for (std::size_t k = 0; k < m; ++k) orders.both[k] = keys[k].k;
    for (Key& key : keys) std::swap(key.s, key.t);
    stable_sort_few(keys, [](const Key& x, const Key& y) { return x.s < y.s || (x.s == y.s && x.t < y.t); });
    for (std::size_t k = 0; k < m; ++k) orders.both[m + k] = keys[k].k;
    return orders;
}

// Parameter steps along both curves.
struct Way {
    double ds;
    double dt;
};

// The step d along a closed curve of the given period, or the step the other
// way round where that lies nearer the step `predicted` (a NaN predicts
// nothing).
double way_round(double d, double predicted, double period) {
    const double other = d > 0.0 ? d - period : d + period;
    return std::abs(other - predicted) < std::abs(d - predicted) ? other : d;
}

// Two members compared for one family: p = members[x], q = members[y], the
// roots of their families, the parameter steps from p to q, the larger reach
// of the two in each parameter, and the higher distance.
struct MemberPair {
    std::size_t x;
    std::size_t y;
    const Member& p;
    const Member& q;
    std::size_t rp;
    std::size_t rq;
    double ds;
    double dt;
    double rs;
    double rt;
    double top;
};

// The families of the members, joined pair by pair (union by the lowest
// member, `grew` marking a family of minima with distinct parameters).
struct MinimaFamilies {
    const GeneralValleys& valleys;
    const SameMinimum& same;
    const Tolerance& tol;
    Point3D centre;
    std::vector<Member>& members;

    const PairCorners& corners;

    MinimaFamilies(const GeneralValleys& v, const SameMinimum& sm, const Tolerance& t, Point3D c,
                   std::vector<Member>& ms, const PairCorners& cs)
        : valleys(v), same(sm), tol(t), centre(c), members(ms), corners(cs) {
        for (std::size_t k = 0; k < ms.size(); ++k) {
            Member& m = ms[k];
            m.root = k;
            m.run = static_cast<std::uint32_t>(k);
            m.on_a = v.a.point(m.at.first_param);
            m.on_b = v.b.point(m.at.second_param);
            const CurveJet jb = v.b.jet(m.at.second_param);
            m.gap = distance(m.on_a, jb.point);
            if (m.at.distance <= t.confusion) {
                const CurveJet ja = v.a.jet(m.at.first_param);
                m.a1 = ja.first;
                m.a2 = ja.second;
                m.b1 = jb.first;
                m.b2 = jb.second;
            }
        }
    }

    TAVRILON_FORCE_INLINE std::size_t find(std::size_t k) {
        while (members[k].root != k) k = members[k].root = members[members[k].root].root;
        return k;
    }

    // The root of member k's run (as find does for its family).
    TAVRILON_FORCE_INLINE std::size_t find_run(std::size_t k) {
        while (members[k].run != k) k = members[k].run = members[members[k].run].run;
        return k;
    }

    // Whether member k's run lies on the slope of another run's valley: its
    // family's lowest member lies in another run (a run drains only from its
    // lowest member, into a lower family).
    TAVRILON_FORCE_INLINE bool drained(std::size_t k) { return find_run(find(k)) != find_run(k); }

    // The runs of members x and y made one.
    void unite_runs(std::size_t x, std::size_t y) {
        const std::size_t rx = find_run(x);
        const std::size_t ry = find_run(y);
        if (rx == ry) return;
        members[ry].run = static_cast<std::uint32_t>(rx);
    }

    // Distances equal within what the minimiser resolves at a minimum of
    // distance d on the first curve at s, or within what doubles resolve
    // there, never beyond confusion.
    double equal_within(double d, double s) const {
        return equal_distance_within(d, valleys.a.point(s), centre, tol.confusion);
    }

    // Which of two members stands for a family: the lower distance, then a
    // kept one over a new one, then the first.
    TAVRILON_FORCE_INLINE bool lower(std::size_t x, std::size_t y) const {
        const CurveCurveExtremum& p = members[x].at;
        const CurveCurveExtremum& q = members[y].at;
        if (total_order_less(p.distance, q.distance)) return true;
        if (total_order_less(q.distance, p.distance)) return false;
        return members[x].old && !members[y].old ? true : (members[x].old == members[y].old && x < y);
    }

    // The families of roots rp and rq made one under the lower of the two;
    // `family` marks it as holding minima with distinct parameters.
    TAVRILON_FORCE_INLINE void unite(std::size_t rp, std::size_t rq, bool family) {
        if (lower(rq, rp)) {
            members[rp].root = rq;
            members[rq].grew = members[rq].grew || members[rp].grew || family;
        } else {
            members[rq].root = rp;
            members[rp].grew = members[rp].grew || members[rq].grew || family;
        }
    }

    // The parameter steps from p to q: the short way round each closed curve,
    // save that on a closed second curve dt goes the way round that the
    // valley from p carries its foot as s steps by ds (to first order, from
    // the tangents kept for a contact; else the short way), and likewise ds
    // on a closed first curve alone. Two crossings of circles overlapping
    // all round lie half a turn apart on each, and the short ways can run
    // opposite ways round, far from the valley between them.
    Way way(const Member& p, const Member& q) const {
        Way w{valleys.domain_a.difference(q.at.first_param, p.at.first_param),
              valleys.domain_b.difference(q.at.second_param, p.at.second_param)};
        const double along = dot(p.a1, p.b1);
        if (valleys.domain_b.is_periodic()) {
            w.dt = way_round(w.dt, along / squared_magnitude(p.b1) * w.ds, valleys.domain_b.period());
        } else if (valleys.domain_a.is_periodic()) {
            w.ds = way_round(w.ds, along / squared_magnitude(p.a1) * w.dt, valleys.domain_a.period());
        }
        return w;
    }

    // Whether p lies near a contact, where doubles leave its stationarity
    // unresolved.
    bool on_flank(const Member& p) const {
        if (p.flank < 0) {
            p.flank = p.at.distance <= SLOPE_REACH * tol.confusion &&
                      !resolved(valleys.a, valleys.domain_a, valleys.b, valleys.domain_b, p.at, p.on_a - p.on_b);
        }
        return p.flank > 0;
    }

    // Whether the valley falls from the higher minimum p towards q, beyond
    // what doubles resolve there, and never rises above p on the way: p then
    // lies on the slope of q's valley (near-parallel curves leave the
    // first-order test unresolved there), no minimum of its own. Beside p the
    // first probe out of rounding tells; where the valley there is too flat
    // for doubles to tell (far out where two curves approach each other
    // without end, far from the origin), the lowest of the probes on the way.
    // Probed: a p on the flanks of a contact whose stationarity doubles leave
    // unresolved, a p within confusion of q's distance, and a p in a flat
    // valley (not isolated), which may lie on a slope too shallow for the
    // first-order test's share of the distance. A p on a level stretch (a
    // shelf) is on the slope all the same: past the stretch's end towards q
    // the distance falls, so the stretch is the top of a slope, however far
    // it runs level; a shelf that is a minimum rises above p on the way.
    bool on_slope(const Member& p, const Member& q, double ds, double dt) const {
        if (!(p.at.distance > q.at.distance)) return false;
        // What doubles resolve of the valley's distance: a point near the
        // origin of a curve summed from terms farther out (a circle's
        // centre) is known only to their rounding.
        const double rounding = rounding_of(std::max({reach_of(p.on_a), valleys.a.reach(), valleys.b.reach()}),
                                            p.at.distance);
        // The valley at p itself (p's distance settled along the second
        // curve) is at most p's gap: where that is within rounding nothing
        // lies lower beyond rounding.
        if (!(p.gap > rounding)) return false;
        if (p.isolated && !(p.at.distance - q.at.distance <= tol.confusion) && !on_flank(p)) return false;
        const double top = p.at.distance + rounding;
        const double bottom = valleys.valley(p.at, 0.0, ds, dt) - rounding;
        bool falls = false;
        for (double f = SLOPE_FIRST; f < SLOPE_LAST && !falls; f *= SLOPE_RATIO) {
            const double v = valleys.valley(p.at, f, ds, dt);
            if (!(v <= top)) return false;
            falls = v < bottom;
        }
        const std::optional<double> lowest = valleys.lowest_below(p.at, ds, dt, SLOPE_PROBES, top);
        return lowest && (falls || *lowest < bottom);
    }

    // Whether minimum x, which stands for its run, lies on the slope of y's
    // valley: towards y, or towards the lowest of y's run (ry), as a neighbour
    // on the same flank can lie within rounding of x's distance while the
    // valley falls on beyond it.
    bool slope_of_run(std::size_t x, std::size_t y, std::size_t ry) const {
        const Member& p = members[x];
        const auto towards = [&](const Member& q) {
            const Way w = way(p, q);
            return on_slope(p, q, w.ds, w.dt);
        };
        return towards(members[y]) || (ry != y && towards(members[ry]));
    }

    // The one of the pair that lies on the slope of the other's valley, if
    // either does. Only a minimum that stands for its run can be on a slope:
    // one taken in by another says nothing of the run's lowest.
    TAVRILON_FORCE_INLINE std::optional<std::size_t> one_on_slope(const MemberPair& pair) const {
        if (pair.rp == pair.x && slope_of_run(pair.x, pair.y, pair.rq)) return pair.x;
        if (pair.rq == pair.y && slope_of_run(pair.y, pair.x, pair.rp)) return pair.y;
        return std::nullopt;
    }

    // Whether two strict minima found beyond each other's reach stay two: a
    // strict minimum joins only a neighbour within reach (the end of a run of
    // equal minima, never a distinct minimum further on), or one found twice.
    // At a contact that is one crossing found twice (the points lie no
    // further apart on each curve than from the other curve), or one contact
    // run, which stays_near tells: only curves parting at once beside either
    // end stay two here. Above confusion their feet lie within confusion of each other on
    // both curves (far from the origin rounding leaves them apart), or the
    // distance is flat between them within what the minimiser resolves there
    // (a minimum whose distance is flat along the valley is known only that
    // far).
    bool stay_apart(const MemberPair& pair, bool contact) const {
        const Member& p = pair.p;
        const Member& q = pair.q;
        const auto within = [&](double apart) {
            return distance(p.on_a, q.on_a) <= apart && distance(p.on_b, q.on_b) <= apart;
        };
        const double rounding = rounding_of(std::max(reach_of(p.on_a), reach_of(p.on_b)), pair.top);
        if (contact) {
            if (within(pair.top + rounding)) return false;
            // Past a corner the derivatives at either end tell nothing.
            if (corner_between(corners.a, valleys.domain_a, p.at.first_param, pair.ds) ||
                corner_between(corners.b, valleys.domain_b, p.at.second_param, pair.dt)) {
                return false;
            }
            return parts_at_end_probe(p, pair.ds, pair.dt) || parts_at_end_probe(q, -pair.ds, -pair.dt);
        }
        return !(within(tol.confusion) || flat(pair, equal_within(pair.top, p.at.first_param), 7));
    }

    // Whether the distance at the probe of flat_between nearest to p on the
    // straight way (ds, dt) from p, an eighth of it, lies far beyond
    // confusion of p's, as p's derivatives tell to second order with twice
    // the second-order part kept back for what lies beyond: curves crossing
    // at an angle part at once, with no probe to tell it.
    bool parts_at_end_probe(const Member& p, double ds, double dt) const {
        constexpr double f = 1.0 / 8.0;
        const Vector3D first = (p.a1 * ds - p.b1 * dt) * f;
        const Vector3D second = (p.a2 * (ds * ds) - p.b2 * (dt * dt)) * (0.5 * f * f);
        const double lowest = magnitude((p.on_a - p.on_b) + first + second) - 2.0 * magnitude(second);
        return lowest > p.at.distance + PARTING * tol.confusion;
    }

    // Whether one of the ascending corners lies on the way from x by dx
    // (its ends included; across the seam of a periodic domain too).
    static bool corner_between(std::span<const double> ks, const ParamDomain& domain, double x, double dx) {
        if (ks.empty()) return false;
        const double lo = std::min(x, x + dx);
        const double hi = std::max(x, x + dx);
        const auto holds = [&](double shift) {
            const auto it = std::lower_bound(ks.begin(), ks.end(), lo + shift);
            return it != ks.end() && *it <= hi + shift;
        };
        if (!domain.is_periodic()) return holds(0.0);
        return holds(0.0) || holds(-domain.period()) || holds(domain.period());
    }

    // Whether the curves stay within confusion of each other along the
    // valley between p and q (near_on_way) at `probes` points.
    bool stays_near(const MemberPair& pair, int probes) const {
        const CurveCurveExtremum& k = pair.p.at;
        WayFeet feet{k.first_param, k.second_param};
        for (int i = 1; i <= probes; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(probes + 1);
            if (!near_on_way(valleys.a, valleys.b, k.first_param + f * pair.ds, k.second_param + f * pair.dt,
                             k.first_param, k.second_param, k.first_param + pair.ds, k.second_param + pair.dt,
                             tol.confusion, feet)) {
                return false;
            }
        }
        return true;
    }

    // Whether the distance stays within `within` of q's from p to q at
    // `probes` points (GeneralValleys::flat).
    bool flat(const MemberPair& pair, double within, int probes) const {
        return valleys.flat(pair.p.at, pair.ds, pair.dt, pair.q.at.distance, within, probes);
    }

    // Whether p and q, and the lowest of their families, are equal within
    // what the minimiser resolves, and the valley between them stays flat
    // within that at `probes` points.
    bool stays_equal(const MemberPair& pair, int probes) const {
        const double rounding = equal_within(pair.top, pair.p.at.first_param);
        return std::abs(pair.p.at.distance - pair.q.at.distance) <= rounding &&
               std::abs(members[pair.rp].at.distance - members[pair.rq].at.distance) <= rounding &&
               flat(pair, rounding, probes);
    }

    // Whether two minima of equal distance within confusion are one contact
    // or one family: one contact while the curves stay near each other
    // between them; a family of equal minima while the valley stays flat
    // between them (minima of a flat valley lying at about the confusion
    // distance, rounding putting some within it and the valley between them
    // beyond it, are a family all the same). Probed more densely the more
    // seed boxes lie between them. `twice`: strict minima beyond reach.
    bool one_valley(const MemberPair& pair, bool twice) const {
        const bool contact = pair.top <= tol.confusion;
        if (twice && stay_apart(pair, contact)) return false;
        const double spans = std::max(pair.rs > 0.0 ? std::abs(pair.ds) / pair.rs : 1.0,
                                      pair.rt > 0.0 ? std::abs(pair.dt) / pair.rt : 1.0);
        const int rounds = static_cast<int>(std::clamp(std::ceil(spans), 1.0, static_cast<double>(PROBE_ROUNDS)));
        const int probes = 8 * rounds - 1;
        const bool near = contact && stays_near(pair, probes);
        const bool in_valley = !contact || !(pair.p.isolated || pair.q.isolated);
        return near || (in_valley && stays_equal(pair, probes));
    }

    // The families of members x and y made one when one lies on the slope of
    // the other's valley (its run then drains into the other's family), or
    // when they are one contact or one family of equal minima. Two runs
    // drained into separate families above confusion (a level stretch
    // between two minima of one depth, its ends falling into either) make
    // nothing one: within confusion a contact holds all it runs through. A
    // run of minima with distinct parameters (not one minimum found twice)
    // moves to its anchor below.
    void join(std::size_t x, std::size_t y) {
        const Member& p = members[x];
        const Member& q = members[y];
        const std::size_t rp = find(x);
        const std::size_t rq = find(y);
        if (rp == rq) return;
        const auto [ds, dt] = way(p, q);
        const double rs = std::max(p.s_reach, q.s_reach);
        const double rt = std::max(p.t_reach, q.t_reach);
        const MemberPair pair{x, y, p, q, rp, rq, ds, dt, rs, rt, std::max(p.at.distance, q.at.distance)};
        if (const std::optional<std::size_t> sloped = one_on_slope(pair)) {
            unite(rp, rq, false);
            return;
        }
        if (!(std::abs(p.at.distance - q.at.distance) <= tol.confusion)) return;
        const bool contact = pair.top <= tol.confusion;
        if (!contact && drained(x) && drained(y)) return;
        const bool strict = contact ? p.isolated && q.isolated : p.isolated || q.isolated;
        const bool twice = strict && !(std::abs(ds) <= rs && std::abs(dt) <= rt);
        // A minimum found twice at other parameters is a family too: it may
        // be reported at its anchor (a seam, a base point) as well.
        if (!one_valley(pair, twice)) return;
        unite_runs(x, y);
        unite(rp, rq, !twice || !same(p.at, q.at));
    }

    // Each member joined with the NEIGHBOURS after it along the first curve,
    // then along the second (minima at other points of the second curve over
    // the same stretch of the first can lie between two members of one
    // family in the first order; pairs already compared are skipped).
    void join_neighbours(const NeighbourOrders& orders) {
        const std::size_t m = members.size();
        for (std::size_t x = 0; x < m; ++x) {
            for (std::size_t y = x + 1; y < std::min(m, x + 1 + NEIGHBOURS); ++y) {
                join(orders.by_first()[x], orders.by_first()[y]);
            }
        }
        for (std::size_t k = 0; k < m; ++k) members[orders.by_first()[k]].position = k;
        for (std::size_t x = 0; x < m; ++x) {
            for (std::size_t y = x + 1; y < std::min(m, x + 1 + NEIGHBOURS); ++y) {
                const std::size_t px = members[orders.by_second()[x]].position;
                const std::size_t py = members[orders.by_second()[y]].position;
                if ((px > py ? px - py : py - px) <= NEIGHBOURS) continue;
                join(orders.by_second()[x], orders.by_second()[y]);
            }
        }
    }

    // The first members in an order joined with the last ones: neighbours
    // across the seam of a periodic curve.
    void join_across_seam(std::span<const std::size_t> along) {
        const std::size_t m = members.size();
        for (std::size_t x = 0; x < std::min(m, NEIGHBOURS); ++x) {
            for (std::size_t y = m; y-- > std::max(x + 1, m > NEIGHBOURS ? m - NEIGHBOURS : 0);) {
                join(along[y], along[x]);
            }
        }
    }

    // Each family's lowest member, ascending by distance. A family of equal
    // minima is reported at the first curve's base point when the family
    // reaches it, else at the second's.
    std::vector<CurveCurveExtremum> lowest_of_families() {
        std::vector<CurveCurveExtremum> out;
        out.reserve(members.size());
        for (std::size_t k = 0; k < members.size(); ++k) {
            if (find(k) != k) continue;
            CurveCurveExtremum at = members[k].at;
            if (members[k].grew) at = family_anchor(valleys, at, equal_within(at.distance, at.first_param));
            out.push_back(at);
        }
        stable_sort_few(out, [](const CurveCurveExtremum& x, const CurveCurveExtremum& y) {
            return total_order_less(x.distance, y.distance);
        });
        return out;
    }
};

}  // namespace

// The minima kept and the new ones, in the order of the first parameter.
// Neighbours in that order are one when the distance stays flat between
// them: within confusion for a contact (both within confusion of the other
// curve), else within rounding of the distance, a continuous family of equal
// minima; distinct minima above confusion are all kept. Each family keeps
// its lowest minimum.
std::vector<CurveCurveExtremum> absorb_minima(const CurveArg& a, const ParamDomain& domain_a, const CurveArg& b,
                                              const ParamDomain& domain_b, std::vector<RefinedMinimum> kept,
                                              std::vector<RefinedMinimum> extra, Point3D centre, const Tolerance& tol,
                                              const PairCorners& corners) {
    if (extra.empty() && kept.size() <= 1) return extrema_of(kept);
    const CurveEvaluator ea(a);
    const CurveEvaluator eb(b);
    const GeneralValleys valleys{ea, domain_a, eb, domain_b, tol.confusion};
    // A confusion below what doubles resolve of a distance between the
    // curves names none: minima within that are one contact all the same.
    Tolerance resolved = tol;
    resolved.confusion = std::max(tol.confusion, rounding_of(std::max(ea.reach(), eb.reach()), 0.0));
    const SameMinimum same{domain_a, domain_b, tol.parametric};
    keep_lowest_of_coinciding(kept, same);
    keep_lowest_of_coinciding(extra, same);
    std::vector<Member> members = members_of(kept, extra, same);
    const NeighbourOrders orders = neighbour_orders(members);
    MinimaFamilies families(valleys, same, resolved, centre, members, corners);
    families.join_neighbours(orders);
    if (domain_a.is_periodic()) families.join_across_seam(orders.by_first());
    if (domain_b.is_periodic()) families.join_across_seam(orders.by_second());
    return families.lowest_of_families();
}

}  // namespace tavrilon
