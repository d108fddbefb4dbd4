#include "intersect/marching/trace_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "intersect/marching/crossing_check.hpp"
#include "intersect/marching/step_rule.hpp"
#include "intersect/marching/walk_creases.hpp"
#include "intersect/marching/walk_ends.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Later steps of a walk turn at most TURN_GROWTH times the previous turning
// rate times the chord (FIRST_TURN at least), never more than MAX_TURN: a
// sudden turn is a jump to another branch.
constexpr double TURN_GROWTH = 4.0;
constexpr double MAX_TURN = 0.3;
// Surfaces that stay within the confusion of each other this many longest
// steps across a curve touch there.
constexpr double TOUCH_STEPS = 4.0;
// Far more steps than any curve inside the traced ranges takes; only a walk
// that never ends reaches it.
constexpr std::uint32_t MAX_STEPS = 200000;
// A walk back within this share of the confusion of a point it passed, the
// same way, with the same parameters, repeats itself: steps are a confusion
// long at least, so no walk comes back so near but by going round again.
// Walks are watched for that from this many steps on (few curves take so
// many), so that the others pay for no more than a count.
constexpr double REPEAT_SHARE = 0x1p-6;
constexpr std::uint32_t REPEAT_WATCH = 1024;
// The curve's directions on the two sides of a crease of a surface that is
// smooth across it agree within this angle.
constexpr double SMOOTH_TURN = 1e-6;
// A walk that has turned through this many radians has come round.
constexpr double HALF_TURN = 3.141592653589793;
// Squared lengths of two partial derivatives this far apart mark a point
// beside a pole, where a parameter's first-order prediction fails.
constexpr double LOPSIDED = 1e-6;
// Across the band of a shallow crossing, the curve's direction keeps within
// this cosine of the traced curve's.
constexpr double BAND_ALIGNED = 0.7;
// Across a node the sine of the surfaces' angle along a step strays from
// linear by at most this share of its change.
constexpr double NODE_SHARE = 0.25;

// The direction of the curve at q (derivatives da, db there). Beside a
// domain edge that is one point (the pole of a sphere) a partial derivative
// is rounding and the normal lost: there both surfaces' derivatives are
// taken a little way off that edge, where the rounding over the distance
// off and the turn of the curve over it are alike small (the distance the
// geometric mean of the resolution and the pair's size).
std::optional<CurveDirection> direction_at(const Surface& a, const Surface& b, const MarchLimits& limits,
                                           const ParamQuad& q, const SurfaceD1& da, const SurfaceD1& db) {
    const double off = std::sqrt(limits.resolution * limits.size);
    ParamQuad x = q;
    bool moved = false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (limits.period[k] > 0.0) continue;
        const auto [lo, hi] = limits.domain[k];
        const double speed = magnitude(partial_of(k, da, db));
        if (!(speed > 0.0)) continue;
        if (limits.collapsed[k][0] && (q[k] - lo) * speed < off) {
            x[k] = lo + off / speed;
            moved = true;
        } else if (limits.collapsed[k][1] && (hi - q[k]) * speed < off) {
            x[k] = hi - off / speed;
            moved = true;
        }
    }
    if (!moved) return curve_direction(da, db, limits.angular);
    return curve_direction(a.eval_d1(x[0], x[1]), b.eval_d1(x[2], x[3]), limits.angular);
}

// Whether surfaces crossing at q as t says part by the confusion within a
// few of the longest steps across the curve (the size of the pair): where
// not, they touch rather than cross, or q lies by a node where the branches
// cross and the curve's direction is lost.
bool parts(const CurveDirection& t, const ParamQuad& q, const MarchLimits& limits) noexcept {
    return t.crossing * TOUCH_STEPS * limits.longest_step_at(q) >= limits.confusion;
}

// How far the cubic Hermite arc between two traced points (its tangents
// scaled to the estimated arc length) passes off the surfaces beside the
// point met halfway.
double hermite_gap(const TracedPoint& p, const TracedPoint& middle, const TracedPoint& q) noexcept {
    const Point3D h = p.point + (q.point - p.point) * 0.5 + (p.tangent - q.tangent) * (arc_between(p, q) / 8.0);
    // How well the arc follows the curve, whatever the meeting point's own
    // residual: that is below the confusion already.
    TracedPoint on_curve = middle;
    on_curve.gap = {};
    return off_surfaces(on_curve, middle.point - h);
}

// The parameters halfway along the curve between two traced points, given
// the parameters' rates along their tangents: each parameter interpolated by
// the cubic Hermite arc with those rates, over the estimated arc
// length. Far nearer the meeting point than the parameters' average, whose
// error grows with the square of the step.
ParamQuad hermite_middle(const TracedPoint& p, const std::array<double, 4>& from, const TracedPoint& q,
                         const std::array<double, 4>& to) noexcept {
    const double eighth = arc_between(p, q) / 8.0;
    ParamQuad guess{};
    for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (p.at[k] + q.at[k]) + (from[k] - to[k]) * eighth;
    return guess;
}

// Whether a step from p to q over which N_A × N_B turns over passes a node,
// a point where the surfaces are tangent and two branches cross: there
// N_A × N_B shrinks to nothing and grows again reversed along the same line,
// so that its component along the step changes about linearly through zero
// and is at the middle point about the average of the ends'. Where its
// direction swings round instead (a jump to another branch, the one-sided
// derivatives of a crease) it is not.
bool through_node(const TracedPoint& p, const TracedPoint& middle, const TracedPoint& q) noexcept {
    const auto along = [&](const TracedPoint& x) { return dot(cross(x.normal_a, x.normal_b), p.tangent); };
    const double s0 = along(p);
    const double s1 = along(q);
    if (!((s0 > 0.0 && s1 < 0.0) || (s0 < 0.0 && s1 > 0.0))) return false;
    return std::abs(along(middle) - 0.5 * (s0 + s1)) <= NODE_SHARE * std::abs(s0 - s1);
}

// Whether parameters `at` lie off the parameters at w along a traced segment
// from q0 to q1 (`chord` long), taken as linear between them, by more than
// `reach` on either surface, to first order: the segment is then on another
// fold of that surface, however near in space. The derivatives come from
// `slopes()`, asked only where a parameter lies off by more than its change
// over the segment scaled from the chord to the reach. Periodic parameters
// are compared over the nearer turn.
template <class Slopes>
bool on_another_fold(const MarchLimits& limits, const ParamQuad& at, const ParamQuad& q0, const ParamQuad& q1, double w,
                     double chord, Slopes&& slopes, double reach) {
    const double scale = chord > 0.0 ? reach / chord : std::numeric_limits<double>::infinity();
    std::array<double, 4> off{};
    bool beyond = false;
    for (std::size_t k = 0; k < 4; ++k) {
        const double period = limits.period[k];
        // The segment's far end taken on the turn of its near one.
        const double to = on_turn_of(limits, k, q0[k], q1[k]);
        off[k] = at[k] - (q0[k] + w * (to - q0[k]));
        if (period > 0.0) off[k] -= std::round(off[k] / period) * period;
        // A parameter the segment does not change (all of them across a
        // corner, whose two points coincide) allows no offset: the infinite
        // scale of a segment of no length must not make that NaN.
        const double change = std::abs(to - q0[k]);
        beyond = beyond || std::abs(off[k]) > (change > 0.0 ? scale * change : 0.0);
    }
    if (!beyond) return false;
    const auto& d = slopes();
    const auto apart = [&](std::size_t side, const SurfaceD1& s) {
        // Beside an edge that is one point (the pole of a sphere) the
        // parameters jump over short distances: they tell nothing there.
        for (std::size_t k = side; k < side + 2; ++k) {
            const double speed = magnitude(k == side ? s.su : s.sv);
            const auto [lo, hi] = limits.domain[k];
            if ((limits.collapsed[k][0] && !((at[k] - lo) * speed > reach)) ||
                (limits.collapsed[k][1] && !((hi - at[k]) * speed > reach))) {
                return false;
            }
        }
        return squared_magnitude(s.su * off[side] + s.sv * off[side + 1]) > reach * reach;
    };
    return apart(0, d.first) || apart(2, d.second);
}

// Whether one partial derivative is far shorter than the other (near a
// pole of the parametrisation).
bool lopsided(const SurfaceD1& d) noexcept {
    const double u = squared_magnitude(d.su);
    const double v = squared_magnitude(d.sv);
    return !(min_ignoring_nan(u, v) > LOPSIDED * max_ignoring_nan(u, v));
}

// `guess` with the parameters of the surface whose first one is `side`
// (0 or 2) replaced by those of p's projection onto it.
ParamQuad projected(const WalkPair& pair, std::size_t side, Point3D p, ParamQuad guess) {
    const Tolerance tol{pair.limits.confusion, pair.limits.angular, Tolerance{}.parametric};
    const SurfaceProjection f = (side == 0 ? pair.a : pair.b).project_point(p, tol);
    guess[side] = f.u;
    guess[side + 1] = f.v;
    return guess;
}

// A step's end, with both surfaces' derivatives there, the chord and
// the turn from the step's start, and whether N_A × N_B turned over on
// the way (the curve's direction there is taken against it).
struct Accepted {
    TracedPoint point;
    SurfaceD1 da;
    SurfaceD1 db;
    double chord;
    double theta;
    bool turned_over = false;
};

// The turn from `at` to a new point with tangent tn, when the step is
// acceptable: it goes on ahead within two steps and turns no more than
// the last steps let expect.
std::optional<double> turn_of(const MarchLimits& limits, const TracedPoint& at, Point3D pn, Vector3D tn, double h,
                              double kappa) noexcept {
    const double along = dot(at.tangent, tn);
    if (!(along > 0.0)) return std::nullopt;
    const double chord = distance(pn, at.point);
    if (chord > jump_bound(h)) return std::nullopt;
    const double theta = std::atan2(magnitude(cross(at.tangent, tn)), along);
    // Over a chord a few confusions long the curve's direction is known
    // only to about the confusion over the chord.
    const double blur = limits.confusion / chord;
    if (theta > max_ignoring_nan(MAX_TURN, blur)) return std::nullopt;
    const double allowed = max_ignoring_nan(TURN_GROWTH * kappa * chord, FIRST_TURN);
    if (theta > max_ignoring_nan(allowed, blur)) return std::nullopt;
    return theta;
}

// The step of length h from `at`, where the walk runs along N_A × N_B
// times `sense`.
std::optional<Accepted> normal_step(const WalkPair& pair, double sense, const TracedPoint& at, double h, double kappa,
                                    const ParamQuad& predicted) {
    const std::optional<MeetingPoint> x = meet_at(
        pair.a, pair.b, predicted, StepPlane{at.point + at.tangent * h, at.tangent}, pair.limits.meeting(at.crossing));
    if (!x) return std::nullopt;
    const std::optional<CurveDirection> t = curve_direction(x->a, x->b, pair.limits.angular);
    if (!t) return std::nullopt;
    if (!parts(*t, x->at, pair.limits)) return std::nullopt;
    const Point3D pn = x->a.point;
    // The walk runs along N_A × N_B times `sense`; where that points
    // back, the step has passed a node (checked at its middle).
    Vector3D tn = t->tangent * sense;
    const bool turned_over = dot(tn, at.tangent) < 0.0;
    if (turned_over) tn = -tn;
    const std::optional<double> theta = turn_of(pair.limits, at, pn, tn, h, kappa);
    if (!theta) return std::nullopt;
    return Accepted{traced_point(pn, x->b.point, x->at, tn, t, true, false),
                    x->a,
                    x->b,
                    distance(pn, at.point),
                    *theta,
                    turned_over};
}

// A walk under way: where it is and how it steps there, and what it has
// passed.
struct Walk {
    double sign;
    const TracedPoint& start;
    std::optional<std::size_t> sibling;
    std::vector<TracedPoint>& points;
    TracedPoint at;
    SurfaceD1 da;
    SurfaceD1 db;
    // The parameters' rates along the curve at `at` and their change per
    // unit of length over the last step (none before the first): the
    // prediction's second-order term, which leaves Newton's method one
    // step to take where the first-order prediction needs two.
    std::array<double, 4> rate{};
    std::array<double, 4> bend{};
    Regions regions{};
    // The step to try, and the turning rate over the last one.
    double h = 0.0;
    double kappa = 0.0;
    // How far the walk has gone from the start, and how far it has turned:
    // it closes on the start only after leaving it.
    double reach = 0.0;
    double turned = 0.0;
    // Whether the walk's last point lies on a traced curve.
    bool beside = false;
    // The walk runs along N_A × N_B times this: `sign`, turned over at
    // each node the walk passes.
    double sense = 1.0;
    // Where the walk last turned back from a crease it only touched.
    bool stayed = false;
    Point3D stayed_at{};
};

// A point of the walk kept to compare later ones with (none before
// REPEAT_WATCH steps), moved on after twice as many steps each time
// (Brent's cycle detection).
struct Repeat {
    std::size_t index = 0;
    std::uint32_t moved_at = 0;
    std::uint32_t next_move = REPEAT_WATCH;
};

// Whether the walk has come back to the kept point, going the same way,
// with the same parameters: it repeats itself (bouncing between creases
// it only touches) and would never end. It is cut back to where it first
// passed that point.
bool repeats(const MarchLimits& limits, Walk& w, Repeat& r, std::uint32_t count) {
    const auto same = [&](const TracedPoint& p) {
        return distance(w.at.point, p.point) <= REPEAT_SHARE * limits.confusion && dot(w.at.tangent, p.tangent) > 0.0;
    };
    if (r.moved_at > 0 && count > r.moved_at + 1 && same(w.points[r.index])) {
        const TracedPoint& kept = w.points[r.index];
        const auto slopes = [&] { return std::pair<const SurfaceD1&, const SurfaceD1&>(w.da, w.db); };
        const double gap = distance(w.at.point, kept.point);
        if (!on_another_fold(limits, w.at.at, kept.at, kept.at, 0.0, gap, slopes, REPEAT_SHARE * limits.confusion)) {
            std::size_t first = 0;
            while (first < r.index && !same(w.points[first])) ++first;
            w.points.resize(first + 1);
            return true;
        }
    }
    if (count + 1 == r.next_move) {
        r.index = w.points.size() - 1;
        r.moved_at = count + 1;
        r.next_move *= 2;
    }
    return false;
}

// What one try of a step came to: the step to be taken again (its length
// changed), the walk gone on from the point reached, or the walk's end.
struct Tried {
    enum class Kind { Again, On, Ended };
    Kind kind;
    WalkEnd end{};
};

// The point met halfway along a step, and the parameters' rates at the
// step's end where known.
struct Halfway {
    std::optional<TracedPoint> middle;
    std::optional<std::array<double, 4>> next_rate;
};

// The meeting point with parameter `exit.index` held at its exit value,
// when it lies ahead of `at` within two steps; its tangent is the one the
// curve arrives with.
std::optional<TracedPoint> edge_point(const WalkPair& pair, double sign, const TracedPoint& at, double h, double kappa,
                                      const ParamQuad& predicted, const Exit& exit, const Regions& regions) {
    const std::optional<ParamQuad> x = meet_with_fixed(pair.a, pair.b, predicted, exit.index, exit.value,
                                                       pair.limits.meeting(at.crossing));
    if (!x) return std::nullopt;
    const Point3D pb = pair.a.eval_point((*x)[0], (*x)[1]);
    if (dot(pb - at.point, at.tangent) < -pair.limits.confusion || distance(pb, at.point) > jump_bound(h))
        return std::nullopt;
    const bool upward = exit.value < at.at[exit.index];
    const auto [da, db] = exit.crease ? one_sided(pair, *x, exit.index, upward, &regions)
                                      : std::pair{pair.a.eval_d1((*x)[0], (*x)[1]), pair.b.eval_d1((*x)[2], (*x)[3])};
    const std::optional<CurveDirection> t = curve_direction(da, db, pair.limits.angular);
    Vector3D tangent = t ? t->tangent * sign : at.tangent;
    if (dot(tangent, at.tangent) < 0.0) tangent = -tangent;
    // A short last step may end anywhere near; a longer one turns as any.
    if (distance(pb, at.point) > pair.limits.same_curve() && !turn_of(pair.limits, at, pb, tangent, h, kappa))
        return std::nullopt;
    const Point3D on_b = pair.b.eval_point((*x)[2], (*x)[3]);
    return traced_point(pb, on_b, *x, tangent, t, true, false);
}

class Walker {
public:
    Walker(const TracedCurves& traced, const Surface& a, const Surface& b, const MarchLimits& limits)
        : pair_{traced, a, b, limits} {}

    // Walks from the seed `origin` (derivatives da, db there) into `points`:
    // from the seed itself, `sign` orienting the tangent N_A × N_B along the
    // walk, or, on a crease, from the seed as a corner with the tangent and
    // derivatives of the stretch above the crease (`upward`) or below it.
    // Only the seed where the curve does not enter that stretch.
    WalkEnd walk_from(const TracedPoint& origin, const SurfaceD1& da, const SurfaceD1& db, double sign, bool upward,
                      std::optional<std::size_t> sibling, std::vector<TracedPoint>& points) const {
        const std::optional<std::size_t> k = crossed_crease(pair_.limits, origin, da, db);
        if (!k) return walk(sign, origin, da, db, sibling, points);
        const std::optional<Departure> out = crease_way(pair_, origin, *k, upward, true);
        const std::optional<CurveDirection> t = out ? curve_direction(out->da, out->db, pair_.limits.angular)
                                                    : std::nullopt;
        if (!t) {
            points.push_back(origin);
            return {};
        }
        TracedPoint start = out->point;
        start.tangent = t->tangent;
        return walk(dot(out->point.tangent, t->tangent) > 0.0 ? 1.0 : -1.0, start, out->da, out->db, sibling, points);
    }

private:
    // Walks direction `sign` from `start` into `points` (which begin with the
    // start). `sibling` is the fragment of the other direction, already
    // stored; the walk never joins its start, where both begin.
    WalkEnd walk(double sign, const TracedPoint& start, const SurfaceD1& da0, const SurfaceD1& db0,
                 std::optional<std::size_t> sibling, std::vector<TracedPoint>& points) const {
        points.push_back(start);
        points.back().tangent = start.tangent * sign;
        points.back().node = true;
        Walk w{.sign = sign,
               .start = start,
               .sibling = sibling,
               .points = points,
               .at = points.back(),
               .da = da0,
               .db = db0,
               .sense = sign};
        w.rate = rates(w.da, w.db, w.at.tangent);
        for (std::size_t k = 0; k < 4; ++k) w.regions[k] = region_of(pair_.limits, k, w.at.at[k], !(w.rate[k] < 0.0));
        w.h = step_rule::first(pair_.limits.longest_step_along(start.at, w.rate), pair_.limits.confusion);
        Repeat repeat;
        for (std::uint32_t count = 0; count < MAX_STEPS; ++count) {
            bool shortest_tried = false;
            for (;;) {
                if (!step_rule::at_least_shortest(w.h, pair_.limits.shortest_step, shortest_tried))
                    return stall(pair_, w.at, w.sibling, w.points);
                const Tried tried = step(w);
                if (tried.kind == Tried::Kind::Again) continue;
                if (tried.kind == Tried::Kind::Ended) return tried.end;
                break;
            }
            if (repeats(pair_.limits, w, repeat, count)) return {};
        }
        return {};
    }

    // One try of a step of length w.h from w.at.
    TAVRILON_FORCE_INLINE Tried step(Walk& w) const {
        const Vector3D step = w.at.tangent * w.h;
        const auto inc_a = tangent_increment(w.da, step);
        const auto inc_b = tangent_increment(w.db, step);
        const ParamQuad predicted{w.at.at[0] + inc_a[0], w.at.at[1] + inc_a[1], w.at.at[2] + inc_b[0],
                                  w.at.at[3] + inc_b[1]};
        // A step leaves its smooth stretch where the prediction does, or
        // where the corrected point does.
        std::optional<Exit> exit = first_exit(pair_.limits, w.regions, w.at.at, predicted, w.da, w.db, w.h);
        std::optional<Accepted> next;
        const bool over_pole = exit && collapses(pair_.limits, *exit);
        const std::size_t pole_side = exit && exit->index >= 2 ? 2 : 0;
        if (over_pole) {
            next = step_over_pole(w, predicted, pole_side);
            exit.reset();
        } else if (!exit) {
            next = step_within(w, predicted, exit);
        }
        if (exit) return step_to_exit(w, predicted, *exit);
        return finish_step(w, next, over_pole, pole_side);
    }

    // Where a domain edge is one point the curve passes over it, its
    // parameters jumping: the step is aimed where its end projects, and its
    // end must lie inside again.
    std::optional<Accepted> step_over_pole(const Walk& w, const ParamQuad& predicted, std::size_t pole_side) const {
        std::optional<Accepted> next = normal_step(
            pair_, w.sense, w.at, w.h, w.kappa,
            projected(pair_, pole_side, w.at.point + w.at.tangent * w.h, predicted));
        if (next && first_exit(pair_.limits, w.regions, w.at.at, next->point.at, w.da, w.db, w.h)) next.reset();
        return next;
    }

    // A step inside the smooth stretch, aimed by the second-order prediction;
    // `exit` becomes where its end leaves the stretch or is held on a domain
    // bound, if it does.
    TAVRILON_FORCE_INLINE std::optional<Accepted> step_within(const Walk& w, const ParamQuad& predicted,
                                                              std::optional<Exit>& exit) const {
        ParamQuad aimed = predicted;
        for (std::size_t k = 0; k < 4; ++k) aimed[k] += 0.5 * w.bend[k] * w.h * w.h;
        std::optional<Accepted> next = normal_step(pair_, w.sense, w.at, w.h, w.kappa, aimed);
        // Beside a pole one partial derivative nearly vanishes and the
        // first-order prediction of its parameter is lost: aimed where the
        // step's end projects instead.
        for (std::size_t side = 0; side < 4 && !next; side += 2) {
            if (lopsided(side == 0 ? w.da : w.db)) {
                next = normal_step(pair_, w.sense, w.at, w.h, w.kappa,
                                   projected(pair_, side, w.at.point + w.at.tangent * w.h, aimed));
            }
        }
        if (next) exit = first_exit(pair_.limits, w.regions, w.at.at, next->point.at, w.da, w.db, w.h);
        if (next && !exit)
            exit = held_at_bound(pair_.limits, next->point.at, next->point.gap, pair_.limits.meeting(w.at.crossing));
        return next;
    }

    // A step that leaves its smooth stretch ends where it crosses the
    // stretch's bound: the walk ends at a domain bound and goes on over a
    // crease. Taken again shorter where that point or the one halfway to it
    // is not found.
    Tried step_to_exit(Walk& w, const ParamQuad& predicted, const Exit& exit) const {
        std::optional<TracedPoint> end = edge_point(pair_, w.sign, w.at, w.h, w.kappa, predicted, exit, w.regions);
        // The crossing found must be the first: the others of the step's
        // parameters still inside their stretches.
        if (end && !inside_but_crease(pair_.limits, w.regions, end->at, exit.index, w.da, w.db)) end.reset();
        std::optional<TracedPoint> middle = end ? halfway(pair_, w.at, *end) : std::nullopt;
        if (middle && first_exit(pair_.limits, w.regions, middle->at, middle->at, w.da, w.db, w.h)) middle.reset();
        if (!middle && !(end && distance(end->point, w.at.point) <= pair_.limits.confusion)) {
            w.h = step_rule::halved(w.h);
            return {Tried::Kind::Again};
        }
        if (middle) {
            w.points.push_back(*middle);
            // A loop from a seed on a crease comes round to it over that
            // crease.
            if (closes(w, *end, w.turned, w.da, w.db)) {
                close_over_crease(w, exit, *end);
                return {Tried::Kind::Ended, {WalkEnd::Kind::Closed, {}}};
            }
            w.points.push_back(*end);
        }
        if (!exit.crease) return {Tried::Kind::Ended, {WalkEnd::Kind::Boundary, {}}};
        return over_crease(w, exit);
    }

    // The walk come round to its start over the crease `exit` crosses,
    // arriving at `end`.
    void close_over_crease(Walk& w, const Exit& exit, const TracedPoint& end) const {
        if (std::abs(w.start.at[exit.index] - exit.value) * magnitude(partial_of(exit.index, w.da, w.db)) <=
            pair_.limits.confusion) {
            // The start is on the crease, a corner: the arrival, then the way
            // on over the crease.
            TracedPoint arrival = end;
            arrival.corner = true;
            TracedPoint home = w.points.front();
            home.corner = true;
            const bool beyond = exit.value == w.regions[exit.index].second;
            if (const std::optional<Departure> on = crease_way(pair_, arrival, exit.index, beyond, true, &w.regions)) {
                home.tangent = on->point.tangent;
            }
            w.points.push_back(arrival);
            w.points.push_back(home);
        } else {
            // The start lies before the crease.
            w.points.pop_back();
            arrive_home(w);
        }
    }

    // Over the crease the curve leaves at another angle (at a fold, maybe
    // turning sharply back). Where the surface is smooth across the crease,
    // a curve beyond it that would run back means the curve only touches the
    // crease: it turns back into the stretch it came from.
    Tried over_crease(Walk& w, const Exit& exit) const {
        const bool upward = exit.value == w.regions[exit.index].second;
        std::optional<Departure> out = crease_way(pair_, w.points.back(), exit.index, upward, true, &w.regions);
        bool over = true;
        if (out && dot(out->point.tangent, w.points.back().tangent) < 0.0) {
            std::optional<Departure> back = crease_way(pair_, w.points.back(), exit.index, !upward, false, &w.regions);
            if (back && angle_to(back->point.tangent, -out->point.tangent) <= SMOOTH_TURN) {
                // Back at the crease point it turned back from, the curve
                // does cross there.
                if (w.stayed && distance(w.stayed_at, back->point.point) <= pair_.limits.confusion) {
                    w.stayed = false;
                } else {
                    w.stayed = true;
                    w.stayed_at = back->point.point;
                    out = back;
                    over = false;
                }
            }
        }
        if (!out) return {Tried::Kind::Ended, {}};
        w.points.back().corner = true;
        w.points.push_back(out->point);
        w.at = out->point;
        w.da = out->da;
        w.db = out->db;
        if (over) w.regions[exit.index] = region_of(pair_.limits, exit.index, exit.value, upward);
        // From the crease the walk sets off as from a start.
        w.h = step_rule::first(pair_.limits.longest_step_at(w.at.at), pair_.limits.confusion);
        w.kappa = 0.0;
        w.rate = rates(w.da, w.db, w.at.tangent);
        w.bend = {};
        return {Tried::Kind::On};
    }

    // A step inside its stretch: taken again shorter where its middle is lost
    // or its arc strays; otherwise the walk closes on its start, ends on a
    // traced curve, or goes on from the step's end.
    TAVRILON_FORCE_INLINE Tried finish_step(Walk& w, const std::optional<Accepted>& next, bool over_pole,
                                            std::size_t pole_side) const {
        const Halfway half = middle_of(w, next, over_pole, pole_side);
        if (!half.middle) {
            // The second-order term comes from the last step's rates, which
            // beside a pole mean nothing: shorter steps go without it.
            w.bend = {};
            w.h = step_rule::halved(w.h);
            return {Tried::Kind::Again};
        }
        const double error = hermite_gap(w.at, *half.middle, next->point);
        if (error > pair_.limits.fit_tolerance()) {
            w.h = step_rule::after_error(w.h, error, pair_.limits.fit_tolerance());
            return {Tried::Kind::Again};
        }
        if (closes(w, next->point, w.turned + next->theta, next->da, next->db)) {
            close_at_start(w);
            return {Tried::Kind::Ended, {WalkEnd::Kind::Closed, {}}};
        }
        const Contact contact = run_into(pair_, {w.at, next->point, w.h, w.sibling, w.start.point, w.beside});
        if (contact.shorter) {
            w.h = step_rule::halved(w.h);
            return {Tried::Kind::Again};
        }
        if (contact.end) {
            if (contact.end->kind == WalkEnd::Kind::Joined) reach_end(pair_, contact.end->joined, w.at, w.points);
            return {Tried::Kind::Ended, *contact.end};
        }
        w.beside = contact.on_traced;
        go_on(w, *next, *half.middle, half.next_rate, over_pole, error);
        return {Tried::Kind::On};
    }

    // The middle of the step to `next`, when it lies inside the stretch and,
    // where N_A × N_B turned over, the step passes a node.
    TAVRILON_FORCE_INLINE Halfway middle_of(const Walk& w, const std::optional<Accepted>& next, bool over_pole,
                                            std::size_t pole_side) const {
        Halfway half;
        if (next && over_pole) {
            ParamQuad average{};
            for (std::size_t k = 0; k < 4; ++k) average[k] = 0.5 * (w.at.at[k] + next->point.at[k]);
            const Point3D mid = w.at.point + (next->point.point - w.at.point) * 0.5;
            half.middle = halfway(pair_, w.at, next->point, std::nullopt, projected(pair_, pole_side, mid, average));
        } else if (next) {
            half.next_rate = rates(next->da, next->db, next->point.tangent);
            half.middle = halfway(pair_, w.at, next->point,
                                  NearStart{hermite_middle(w.at, w.rate, next->point, *half.next_rate), w.da, w.db});
        }
        if (half.middle && first_exit(pair_.limits, w.regions, half.middle->at, half.middle->at, w.da, w.db, w.h))
            half.middle.reset();
        if (half.middle && next->turned_over && !through_node(w.at, *half.middle, next->point)) half.middle.reset();
        return half;
    }

    // The walk come round to its start within a step: the last step's end
    // dropped where it lies on the start already.
    void close_at_start(Walk& w) const {
        if (distance(w.start.point, w.at.point) < 0.1 * w.h && !w.points.back().corner) {
            w.points.pop_back();
            if (!w.points.back().node) w.points.pop_back();
        }
        arrive_home(w);
    }

    // The start as the walk reaches it, after the point met halfway from
    // the walk's last point.
    TAVRILON_FORCE_INLINE void arrive_home(Walk& w) const {
        const TracedPoint home = homecoming(pair_, w.start, w.sign, w.at, w.regions);
        if (std::optional<TracedPoint> last = halfway(pair_, w.points.back(), home)) w.points.push_back(*last);
        w.points.push_back(home);
    }

    // The walk goes on from the end of a step that fitted with `error`, its
    // middle stored: the step's turn sets the next one's allowance, the
    // parameters' change of rate over it the next prediction's bend.
    TAVRILON_FORCE_INLINE void go_on(Walk& w, const Accepted& next, const TracedPoint& middle,
                                     const std::optional<std::array<double, 4>>& next_rate, bool over_pole,
                                     double error) const {
        w.kappa = next.theta / max_ignoring_nan(next.chord, MIN_NORMAL);
        w.turned += next.theta;
        if (next.turned_over) w.sense = -w.sense;
        w.points.push_back(middle);
        w.points.push_back(next.point);
        w.reach = max_ignoring_nan(w.reach, distance(next.point.point, w.start.point));
        w.at = next.point;
        w.da = next.da;
        w.db = next.db;
        const std::array<double, 4> arrived = next_rate ? *next_rate : rates(w.da, w.db, w.at.tangent);
        for (std::size_t k = 0; k < 4; ++k) w.bend[k] = over_pole ? 0.0 : (arrived[k] - w.rate[k]) / next.chord;
        w.rate = arrived;
        w.h = step_rule::after_fit(w.h, pair_.limits.longest_step_along(w.at.at, w.rate), error,
                                   pair_.limits.fit_tolerance());
    }

    // Whether a walk of seven points at least that set off first (with no
    // sibling) closes on its start with a step to `next`, having `turned` by
    // then: the chord from w.at to `next` passes the start within its bulge
    // allowance after the walk has been farther from the start than twice
    // that, or has turned round (the walk has come round), with the start's
    // parameters by the chord's (derivatives da, db near it): a stretch on
    // another fold of a surface passing by the start does not close the loop.
    TAVRILON_FORCE_INLINE bool closes(const Walk& w, const TracedPoint& next, double turned, const SurfaceD1& da,
                                      const SurfaceD1& db) const noexcept {
        if (w.sibling || w.points.size() < 7) return false;
        const TracedPoint& start = w.start;
        const TracedPoint& at = w.at;
        const double allowance = bulge_allowance(at, next) + pair_.limits.same_curve_at(next.crossing);
        if (!(w.reach > 2.0 * allowance) && !(turned > HALF_TURN)) return false;
        if (!(TracedCurves::distance_to_segment(start.point, at.point, next.point) <= allowance)) return false;
        return !start_on_another_fold(start, at, next, allowance, da, db);
    }

    // Whether the start lies on another fold of a surface than the chord
    // from `at` to `next` that passes it within `allowance`.
    TAVRILON_NOINLINE bool start_on_another_fold(const TracedPoint& start, const TracedPoint& at,
                                                 const TracedPoint& next, double allowance, const SurfaceD1& da,
                                                 const SurfaceD1& db) const noexcept {
        const auto slopes = [&] { return std::pair<const SurfaceD1&, const SurfaceD1&>(da, db); };
        const double chord = distance(at.point, next.point);
        const double w = TracedCurves::share_along(start.point, at.point, next.point);
        return on_another_fold(pair_.limits, start.at, at.at, next.at, w, chord, slopes, 2.0 * (chord + allowance));
    }

    WalkPair pair_;
};

// The far end of the stored walk x as the walk ended there: linked to the
// end it joined (the forward walk's far end closes a loop), or to `home`
// where it came round to the seed, and marked where it stalled.
void file_far_end(TracedCurves& traced, std::size_t x, const WalkEnd& end, FragmentEnd home) {
    if (end.kind == WalkEnd::Kind::Joined) traced.link({x, 1}, end.joined);
    if (end.kind == WalkEnd::Kind::Closed) traced.link({x, 1}, home);
    if (end.stalled) traced.mark_stalled({x, 1});
}

}  // namespace

std::optional<TracedPoint> halfway(const WalkPair& pair, const TracedPoint& p, const TracedPoint& q,
                                   const std::optional<NearStart>& near, const std::optional<ParamQuad>& start) {
    const Vector3D chord = q.point - p.point;
    const double len = magnitude(chord);
    if (!(len > 0.0)) return std::nullopt;
    const Vector3D along = chord * (1.0 / len);
    const Point3D mid = p.point + chord * 0.5;
    const StepPlane across{mid, along};
    std::optional<MeetingPoint> x;
    const double meeting = pair.limits.meeting(min_ignoring_nan(p.crossing, q.crossing));
    if (near) {
        const std::pair<const SurfaceD1&, const SurfaceD1&> slopes{near->da, near->db};
        x = meet_at(pair.a, pair.b, near->guess, across, meeting, &slopes);
    } else if (start) {
        x = meet_at(pair.a, pair.b, *start, across, meeting);
    } else {
        ParamQuad guess{};
        for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (p.at[k] + q.at[k]);
        x = meet_at(pair.a, pair.b, guess, across, meeting);
    }
    if (!x) return std::nullopt;
    const Point3D m = x->a.point;
    // Halfway along a smooth step the curve runs about along the chord:
    // it turns off it by no more than the ends do.
    const std::optional<CurveDirection> t = curve_direction(x->a, x->b, pair.limits.angular);
    if (!t) return std::nullopt;
    if (distance(m, mid) > bulge_allowance(p, q) + pair.limits.same_curve_at(t->crossing)) return std::nullopt;
    const Vector3D tm = dot(t->tangent, along) < 0.0 ? -t->tangent : t->tangent;
    if (angle_to(tm, along) > angle_to(p.tangent, along) + angle_to(q.tangent, along) + FIRST_TURN) {
        return std::nullopt;
    }
    return traced_point(m, x->b.point, x->at, tm, t, false, false);
}

std::optional<TracedSegment> traced_through(const TracedCurves& traced, const Surface& a, const Surface& b, Point3D p,
                                            const ParamQuad& at, const MarchLimits& limits, double least) {
    std::optional<TracedSegment> found;
    // Both surfaces' derivatives at p and the curve's direction there, found
    // when first needed.
    std::optional<std::pair<SurfaceD1, SurfaceD1>> slopes;
    const auto derivatives = [&]() -> const std::pair<SurfaceD1, SurfaceD1>& {
        if (!slopes) slopes.emplace(a.eval_d1(at[0], at[1]), b.eval_d1(at[2], at[3]));
        return *slopes;
    };
    std::optional<std::optional<CurveDirection>> here;
    const auto direction = [&]() -> const std::optional<CurveDirection>& {
        if (!here) here = curve_direction(derivatives().first, derivatives().second, limits.angular);
        return *here;
    };
    traced.near(p, [&](TracedSegment s) {
        if (found) return;
        const TracedPoint& p0 = traced.fragments()[s.fragment].points[s.index];
        const TracedPoint& p1 = traced.fragments()[s.fragment].points[s.index + 1];
        // The walk held the Hermite arc between the two points to the curve:
        // near it, p is on the curve; across the band of a shallow crossing
        // (or off the arc) the curve is met across, and the surfaces must
        // stay within the confusion between it and p. Meeting points of one
        // curve scatter across the band by the confusion over the sine of
        // the surfaces' angle where each lies: at the segment and at p.
        double crossing = min_ignoring_nan(p0.crossing, p1.crossing);
        if (limits.within_band(crossing, least) > least && direction()) {
            crossing = max_ignoring_nan(crossing, direction()->crossing);
        }
        const double radius = limits.within_band(crossing, least);
        // A fold of a surface may pass within the radius of another: a
        // curve on it lies as near p in space while its parameters there lie
        // far from p's. Where they part by more than the segment and the
        // radius across, the segment is on another curve.
        // `w`: the share of the way along the segment where p lies nearest.
        const auto take = [&](double w) {
            const double chord = distance(p0.point, p1.point);
            if (!on_another_fold(limits, at, p0.at, p1.at, w, chord, derivatives, 2.0 * (chord + radius))) found = s;
        };
        const double off_arc = distance_to_arc(p, p0, p1);
        if (off_arc <= least) {
            take(TracedCurves::share_along(p, p0.point, p1.point));
            return;
        }
        const bool by_arc = off_arc <= radius;
        if (!by_arc && !(TracedCurves::distance_to_segment(p, p0.point, p1.point) <= bulge_allowance(p0, p1) + radius))
            return;
        const double w = TracedCurves::share_along(p, p0.point, p1.point);
        ParamQuad guess{};
        for (std::size_t k = 0; k < 4; ++k) guess[k] = p0.at[k] + w * (p1.at[k] - p0.at[k]);
        const Vector3D across = p0.tangent * (1.0 - w) + p1.tangent * w;
        const double len = magnitude(across);
        if (!(len > 0.0)) {
            if (by_arc) take(w);
            return;
        }
        const std::optional<MeetingPoint> x = meet_at(a, b, guess, StepPlane{p, across * (1.0 / len)},
                                                      limits.confusion);
        const double apart = x ? distance(x->a.point, p) : 0.0;
        // Met at p itself, the curve may be another branch passing near:
        // p must lie by the segment as well.
        if (!by_arc && !(apart <= radius)) return;
        // Across the band, p's curve runs along the traced one, and the
        // surfaces do not part halfway between: two branches crossing at a
        // node (where the surfaces are tangent) each lie in the other's band
        // as reckoned from the sines alone; the branch through p runs off at
        // the angle between them, and across a small angle the surfaces part
        // between the branches by the curvature times the square of their
        // distance.
        if (apart > least && apart <= radius) {
            const std::optional<CurveDirection>& own = direction();
            if (own && !(std::abs(dot(own->tangent, across * (1.0 / len))) >= BAND_ALIGNED)) return;
            if (!close_between(a, b, *x, p, limits)) return;
        }
        take(w);
    });
    return found;
}

void follow_intersection(TracedCurves& traced, const Surface& a, const Surface& b, const ParamQuad& given,
                         const MarchLimits& limits) {
    // Most seeds lie on a curve traced already: that is tested first, on the
    // point alone. Beside a free end where a walk stalled the curve turns
    // back (round the tip of a hairpin narrower than the shortest step) and
    // its stretch beyond, within the same-curve distance of the arm traced,
    // is traced only from a seed on it: there a seed is on the traced curve
    // only as near as a walk's meeting point is.
    const Point3D at_seed = a.eval_point(given[0], given[1]);
    const double least = beside_stalled_end(traced, at_seed, limits.same_curve()) ? limits.on_curve()
                                                                                  : limits.same_curve();
    if (traced_through(traced, a, b, at_seed, given, limits, least)) return;
    // Where the surfaces cross at a small angle a seed within the confusion
    // of both may lie well across the band they stay that close in: it is
    // taken nearer the curve, so that the walk starts on it.
    const SurfaceD1 ga = a.eval_d1(given[0], given[1]);
    const std::optional<CurveDirection> rough = curve_direction(ga, b.eval_d1(given[2], given[3]), limits.angular);
    // Met in the plane across the curve there: without it the least-norm
    // steps of a shallow crossing are nearly singular.
    std::optional<MeetingPoint> polished = rough ? meet_at(a, b, given, StepPlane{ga.point, rough->tangent},
                                                           limits.meeting(rough->crossing))
                                                 : std::nullopt;
    // Held on a domain bound short of the curve, the seed is where that edge
    // passes nearest the other surface: the walk starts where the curve
    // meets the edge.
    if (polished) {
        const double meeting = limits.meeting(rough->crossing);
        if (const std::optional<Exit> held = held_at_bound(limits, polished->at, polished->a.point - polished->b.point,
                                                           meeting)) {
            if (const std::optional<ParamQuad> on_edge = meet_with_fixed(a, b, polished->at, held->index, held->value,
                                                                         meeting)) {
                const ParamQuad& x = *on_edge;
                polished = MeetingPoint{x, a.eval_d1(x[0], x[1]), b.eval_d1(x[2], x[3])};
            }
        }
    }
    const ParamQuad seed = polished ? polished->at : given;
    const SurfaceD1 da = polished ? polished->a : a.eval_d1(seed[0], seed[1]);
    const SurfaceD1 db = polished ? polished->b : b.eval_d1(seed[2], seed[3]);
    const std::optional<CurveDirection> t0 = direction_at(a, b, limits, seed, da, db);
    if (!t0 || !parts(*t0, seed, limits) || !crosses_at(a, b, seed, da, db, *t0, limits)) return;

    const TracedPoint origin = traced_point(da.point, db.point, seed, t0->tangent, t0, true, false);
    const Walker walker(traced, a, b, limits);
    // From a seed on a crease, up over it and down.
    std::vector<TracedPoint> forward;
    const WalkEnd forward_end = walker.walk_from(origin, da, db, 1.0, true, std::nullopt, forward);
    // A forward walk that took no step leaves the backward one to close the
    // loop on the seed.
    const bool stub = forward.size() == 1 && forward_end.kind == WalkEnd::Kind::Stopped;
    const std::size_t f = traced.add(std::move(forward));
    file_far_end(traced, f, forward_end, {f, 0});
    if (forward_end.kind == WalkEnd::Kind::Closed) return;

    std::vector<TracedPoint> backward;
    const WalkEnd backward_end = walker.walk_from(origin, da, db, -1.0, false,
                                                  stub ? std::nullopt : std::optional<std::size_t>(f), backward);
    // A backward walk that took no step leaves the seed an open end, where a
    // walk from elsewhere along the same branch may join. Where it stalled,
    // the curve turns back beside the seed: the end is marked so, and seeds
    // beside it are judged as near as a walk's points, so that the stretch
    // beyond the turn is traced from one of them.
    if (backward.size() == 1 && backward_end.kind == WalkEnd::Kind::Stopped) {
        if (backward_end.stalled) traced.mark_stalled({f, 0});
        return;
    }
    const std::size_t g = traced.add(std::move(backward));
    traced.link({f, 0}, {g, 0});
    file_far_end(traced, g, backward_end, {f, 1});
}

}  // namespace tavrilon
