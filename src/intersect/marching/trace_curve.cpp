#include "intersect/marching/trace_curve.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "intersect/marching/crossing_check.hpp"
#include "intersect/marching/step_rule.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// The first step of a walk turns at most FIRST_TURN radians; later steps at
// most TURN_GROWTH times the previous turning rate times the chord, never
// more than MAX_TURN: a sudden turn is a jump to another branch.
constexpr double FIRST_TURN = 0.05;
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
// Round the tip of a hairpin where two stalled walks join, a point where the
// curve turns back is added off their gap's chord by at least this share of
// the gap and this many confusions (see Walker::turn_at_tip).
constexpr double TIP_DEPTH_SHARE = 1.0 / 3.0;
constexpr double TIP_CONFUSIONS = 0.25;
// A walk running into one of the last JOIN_SEGMENTS segments of a fragment
// whose end is free continues that fragment.
constexpr std::size_t JOIN_SEGMENTS = 3;
// Derivatives on one side of a crease are taken this share of the stretch
// away from it.
constexpr double ONE_SIDED = 1e-9;
// The curve's directions on the two sides of a crease of a surface that is
// smooth across it agree within this angle.
constexpr double SMOOTH_TURN = 1e-6;
// A walk that has turned through this many radians has come round.
constexpr double HALF_TURN = 3.141592653589793;
// Squared lengths of two partial derivatives this far apart mark a point
// beside a pole, where a parameter's first-order prediction fails.
constexpr double LOPSIDED = 1e-6;
// A step whose parameter passes a bound by less than this share of the step
// (in length on the surface) runs along the bound.
constexpr double ALONG_BOUND = 0x1p-30;
// Newton's method meets the curve to this share of its tolerance.
constexpr double MEETING_SHARE = 0.1;
// Across the band of a shallow crossing, the curve's direction keeps within
// this cosine of the traced curve's.
constexpr double BAND_ALIGNED = 0.7;
// Across a node the sine of the surfaces' angle along a step strays from
// linear by at most this share of its change.
constexpr double NODE_SHARE = 0.25;

// A traced point where the curve runs along `tangent`, at p on the first
// surface and on_b on the second, with the crossing and normals of `d`.
TracedPoint traced_point(Point3D p, Point3D on_b, const ParamQuad& at, Vector3D tangent, const CurveDirection& d,
                         bool node, bool corner) noexcept {
    return {p, at, tangent, node, corner, d.crossing, d.normal_a, d.normal_b, p - on_b};
}

// The smooth stretch of each parameter's range that a walk is in: between
// the creases (or domain ends) around it.
using Regions = std::array<std::pair<double, double>, 4>;

// The stretch of parameter k holding `value`; on a crease, the one on the
// side `upward` says.
std::pair<double, double> region_of(const MarchLimits& limits, std::size_t k, double value, bool upward) {
    auto [lo, hi] = limits.domain[k];
    for (const double c : limits.creases[k]) {
        if (c < value || (c == value && upward)) {
            lo = c;
        } else {
            hi = c;
            break;
        }
    }
    return {lo, hi};
}

// The partial derivative of parameter k of (u_a, v_a, u_b, v_b).
const Vector3D& partial_of(std::size_t k, const SurfaceD1& da, const SurfaceD1& db) noexcept {
    return k == 0 ? da.su : (k == 1 ? da.sv : (k == 2 ? db.su : db.sv));
}

// Whether parameter k at x lies beyond `bound` by more than rounding next to
// a step of length h (derivatives da, db near x), or in the coordinates
// there: a curve running along the bound (a knot line, a shared edge)
// strays over it by no more.
bool passes(const MarchLimits& limits, std::size_t k, double x, double bound, const SurfaceD1& da, const SurfaceD1& db,
            double h) noexcept {
    const double rounding = max_ignoring_nan(ALONG_BOUND * h, limits.resolution);
    return !(std::abs(x - bound) * magnitude(partial_of(k, da, db)) <= rounding);
}

// The parameter that leaves its smooth stretch first on the way from q to p,
// with its exit value, and whether that is a crease inside the domain.
struct Exit {
    std::size_t index;
    double value;
    bool crease;
};

std::optional<Exit> first_exit(const MarchLimits& limits, const Regions& regions, const ParamQuad& q,
                               const ParamQuad& p, const SurfaceD1& da, const SurfaceD1& db, double h) noexcept {
    std::optional<Exit> exit;
    double best = 0.0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (limits.period[k] > 0.0) continue;
        const auto [lo, hi] = regions[k];
        double value = 0.0;
        if (p[k] > hi) {
            value = hi;
        } else if (p[k] < lo) {
            value = lo;
        } else {
            continue;
        }
        if (!passes(limits, k, p[k], value, da, db, h)) continue;
        const double fraction = (value - q[k]) / (p[k] - q[k]);
        if (!exit || fraction < best) {
            const auto [dlo, dhi] = limits.domain[k];
            exit = Exit{k, value, value != dlo && value != dhi};
            best = fraction;
        }
    }
    return exit;
}

// A meeting point that Newton's method left on a domain bound short of the
// tolerance it aims for: the curve goes on beyond the bound, and the point
// is only where the edge passes nearest the other surface (along an edge
// that the curve leaves at a small angle, that stays within the confusion
// for a long way). A bound that is one point (a pole) the curve passes over.
std::optional<Exit> held_at_bound(const MarchLimits& limits, const ParamQuad& at, Vector3D gap,
                                  double meeting) noexcept {
    for (std::size_t k = 0; k < 4; ++k) {
        if (limits.period[k] > 0.0) continue;
        const auto [lo, hi] = limits.domain[k];
        if ((at[k] == lo && !limits.collapsed[k][0]) || (at[k] == hi && !limits.collapsed[k][1])) {
            if (!(magnitude(gap) > MEETING_SHARE * meeting)) return std::nullopt;
            return Exit{k, at[k], false};
        }
    }
    return std::nullopt;
}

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

// The rates of (u_a, v_a, u_b, v_b) along the unit tangent t.
std::array<double, 4> rates(const SurfaceD1& da, const SurfaceD1& db, Vector3D t) noexcept {
    const auto ra = tangent_increment(da, t);
    const auto rb = tangent_increment(db, t);
    return {ra[0], ra[1], rb[0], rb[1]};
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

// A start for Newton's method: parameters near the point sought, with both
// surfaces' derivatives taken close to it.
struct NearStart {
    ParamQuad guess;
    const SurfaceD1& da;
    const SurfaceD1& db;
};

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

// Whether p, where the curve runs along `here` (if known), met across a
// traced curve at x, lies in the band where the surfaces stay within the
// confusion of each other across that curve, running along it: its
// direction keeps near the traced one (`along`), and the surfaces do not
// part halfway between. Two branches crossing at a node (where the surfaces
// are tangent) each lie in the other's band as reckoned from the sines
// alone; the branch through p runs off at the angle between them, and
// across a small angle the surfaces part between the branches by the
// curvature times the square of their distance.
bool across_band(const Surface& a, const Surface& b, const std::optional<CurveDirection>& here, const MeetingPoint& x,
                 Vector3D along, Point3D p, const MarchLimits& limits) {
    if (here && !(std::abs(dot(here->tangent, along)) >= BAND_ALIGNED)) return false;
    return close_between(a, b, x, p, limits);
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

// The share of the way from p0 to p1 where p lies nearest the chord.
double share_along(Point3D p, Point3D p0, Point3D p1) noexcept {
    const Vector3D d = p1 - p0;
    const double len_sq = squared_magnitude(d);
    const double w = len_sq > 0.0 ? dot(p - p0, d) / len_sq : 0.0;
    return w < 0.0 ? 0.0 : (w > 1.0 ? 1.0 : w);
}

// Parameter k's value x taken on the turn of `near` where it is periodic:
// the two lie within half a period, however each was wrapped.
double on_turn_of(const MarchLimits& limits, std::size_t k, double near, double x) noexcept {
    const double period = limits.period[k];
    return period > 0.0 ? x + std::round((near - x) / period) * period : x;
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

// Calls f(end, point) for each free end of the fragment of segment s that
// the segment reaches and where the walk that made it stalled.
template <class F>
void for_stalled_ends(const TracedCurves& traced, TracedSegment s, F&& f) {
    const Fragment& fr = traced.fragments()[s.fragment];
    for (std::size_t end = 0; end < 2; ++end) {
        if (!fr.stalled[end] || fr.links[end] || s.index != (end == 0 ? 0 : fr.points.size() - 2)) continue;
        f(end, (end == 0 ? fr.points.front() : fr.points.back()).point);
    }
}

struct WalkEnd {
    enum class Kind { Stopped, Boundary, Closed, Joined };
    Kind kind = Kind::Stopped;
    FragmentEnd joined{};
    // Stopped because the step fell below the shortest: the curve goes on
    // from there, the walk could not follow it.
    bool stalled = false;
};

class Walker {
public:
    Walker(const TracedCurves& traced, const Surface& a, const Surface& b, const MarchLimits& limits)
        : traced_(traced), a_(a), b_(b), limits_(limits), c_(limits.confusion) {}

    // Walks direction `sign` from `start` into `points` (which begin with the
    // start). `sibling` is the fragment of the other direction, already
    // stored; the walk never joins its start, where both begin.
    WalkEnd walk(double sign, const TracedPoint& start, const SurfaceD1& da0, const SurfaceD1& db0,
                 std::optional<std::size_t> sibling, std::vector<TracedPoint>& points) const {
        points.push_back(start);
        points.back().tangent = start.tangent * sign;
        points.back().node = true;
        Walk w(sign, start, sibling, points, da0, db0);
        w.rate = rates(w.da, w.db, w.at.tangent);
        for (std::size_t k = 0; k < 4; ++k) w.regions[k] = region_of(limits_, k, w.at.at[k], !(w.rate[k] < 0.0));
        w.h = step_rule::first(limits_.longest_step_along(start.at, w.rate), c_);
        Repeat repeat;
        for (std::uint32_t count = 0; count < MAX_STEPS; ++count) {
            bool shortest_tried = false;
            for (;;) {
                if (!step_rule::at_least_shortest(w.h, limits_.shortest_step, shortest_tried)) return stall(w);
                const Tried tried = step(w);
                if (tried.kind == Tried::Kind::Again) continue;
                if (tried.kind == Tried::Kind::Ended) return tried.end;
                break;
            }
            if (repeats(w, repeat, count)) return {};
        }
        return {};
    }

    // Where and how a walk from a seed sets off: the seed itself, or, on a
    // crease, the seed as a corner with the tangent and derivatives of the
    // stretch above the crease (`upward`) or below it. `sign` orients the
    // tangent N_A × N_B along the walk; nothing where the curve does not
    // enter that stretch.
    struct Launch {
        double sign;
        TracedPoint start;
        SurfaceD1 da;
        SurfaceD1 db;
    };
    std::optional<Launch> launch(const TracedPoint& origin, const SurfaceD1& da, const SurfaceD1& db, double sign,
                                 bool upward) const {
        const std::optional<std::size_t> k = crossed_crease(origin, da, db);
        if (!k) return Launch{sign, origin, da, db};
        const std::optional<Departure> out = departure(origin, *k, upward);
        if (!out) return std::nullopt;
        const std::optional<CurveDirection> t = curve_direction(out->da, out->db, limits_.angular);
        if (!t) return std::nullopt;
        TracedPoint start = out->point;
        start.tangent = t->tangent;
        return Launch{dot(out->point.tangent, t->tangent) > 0.0 ? 1.0 : -1.0, start, out->da, out->db};
    }

private:
    // The first parameter of p that lies on a crease which the curve
    // crosses there (derivatives da, db at p), if any. A curve along a knot
    // line, which a step moves off it by no more than rounding, runs on
    // along it without a corner.
    std::optional<std::size_t> crossed_crease(const TracedPoint& p, const SurfaceD1& da,
                                              const SurfaceD1& db) const noexcept {
        const std::array<double, 4> rate = rates(da, db, p.tangent);
        const double h = limits_.longest_step_at(p.at);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!passes(limits_, k, p.at[k] + rate[k] * h, p.at[k], da, db, h)) continue;
            for (const double c : limits_.creases[k]) {
                if (p.at[k] == c) return k;
            }
        }
        return std::nullopt;
    }

    // Whether an exit is over a domain edge that is a single point.
    bool collapses(const Exit& exit) const noexcept {
        if (exit.crease) return false;
        return limits_.collapsed[exit.index][exit.value == limits_.domain[exit.index].second ? 1 : 0];
    }

    // Whether one partial derivative is far shorter than the other (near a
    // pole of the parametrisation).
    static bool lopsided(const SurfaceD1& d) noexcept {
        const double u = squared_magnitude(d.su);
        const double v = squared_magnitude(d.sv);
        return !(min_ignoring_nan(u, v) > LOPSIDED * max_ignoring_nan(u, v));
    }

    // `guess` with the parameters of the surface whose first one is `side`
    // (0 or 2) replaced by those of p's projection onto it.
    ParamQuad projected(std::size_t side, Point3D p, ParamQuad guess) const {
        const Tolerance tol{c_, limits_.angular, Tolerance{}.parametric};
        const SurfaceProjection f = (side == 0 ? a_ : b_).project_point(p, tol);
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
    std::optional<double> turn_of(const TracedPoint& at, Point3D pn, Vector3D tn, double h,
                                  double kappa) const noexcept {
        const double along = dot(at.tangent, tn);
        if (!(along > 0.0)) return std::nullopt;
        const double chord = distance(pn, at.point);
        if (chord > 2.0 * h) return std::nullopt;
        const double theta = std::atan2(magnitude(cross(at.tangent, tn)), along);
        // Over a chord a few confusions long the curve's direction is known
        // only to about the confusion over the chord.
        const double blur = c_ / chord;
        if (theta > max_ignoring_nan(MAX_TURN, blur)) return std::nullopt;
        const double allowed = max_ignoring_nan(TURN_GROWTH * kappa * chord, FIRST_TURN);
        if (theta > max_ignoring_nan(allowed, blur)) return std::nullopt;
        return theta;
    }

    // The step of length h from `at`, where the walk runs along N_A × N_B
    // times `sense`.
    std::optional<Accepted> normal_step(double sense, const TracedPoint& at, double h, double kappa,
                                        const ParamQuad& predicted) const {
        const std::optional<MeetingPoint> x = meet_at(
            a_, b_, predicted, StepPlane{at.point + at.tangent * h, at.tangent}, limits_.meeting(at.crossing));
        if (!x) return std::nullopt;
        const std::optional<CurveDirection> t = curve_direction(x->a, x->b, limits_.angular);
        if (!t) return std::nullopt;
        if (!parts(*t, x->at, limits_)) return std::nullopt;
        const Point3D pn = x->a.point;
        // The walk runs along N_A × N_B times `sense`; where that points
        // back, the step has passed a node (checked at its middle).
        Vector3D tn = t->tangent * sense;
        const bool turned_over = dot(tn, at.tangent) < 0.0;
        if (turned_over) tn = -tn;
        const std::optional<double> theta = turn_of(at, pn, tn, h, kappa);
        if (!theta) return std::nullopt;
        return Accepted{traced_point(pn, x->b.point, x->at, tn, *t, true, false),
                        x->a,
                        x->b,
                        distance(pn, at.point),
                        *theta,
                        turned_over};
    }

    // The point of the curve halfway along the chord from p to q (met in the
    // plane across the chord's middle), when it lies within the chord's bulge
    // allowance: otherwise the step has jumped to another stretch or branch.
    // Without `near` Newton's method starts from `start`, or from the
    // parameters' average, and the derivatives there.
    std::optional<TracedPoint> halfway(const TracedPoint& p, const TracedPoint& q,
                                       const std::optional<NearStart>& near = std::nullopt,
                                       const std::optional<ParamQuad>& start = std::nullopt) const {
        const Vector3D chord = q.point - p.point;
        const double len = magnitude(chord);
        if (!(len > 0.0)) return std::nullopt;
        const Vector3D along = chord * (1.0 / len);
        const Point3D mid = p.point + chord * 0.5;
        const StepPlane across{mid, along};
        std::optional<MeetingPoint> x;
        const double meeting = limits_.meeting(min_ignoring_nan(p.crossing, q.crossing));
        if (near) {
            x = meet_near(a_, b_, near->guess, near->da, near->db, across, meeting);
        } else if (start) {
            x = meet_at(a_, b_, *start, across, meeting);
        } else {
            ParamQuad guess{};
            for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (p.at[k] + q.at[k]);
            x = meet_at(a_, b_, guess, across, meeting);
        }
        if (!x) return std::nullopt;
        const Point3D m = x->a.point;
        // Halfway along a smooth step the curve runs about along the chord:
        // it turns off it by no more than the ends do.
        const std::optional<CurveDirection> t = curve_direction(x->a, x->b, limits_.angular);
        if (!t) return std::nullopt;
        if (distance(m, mid) > bulge_allowance(p, q) + limits_.same_curve_at(t->crossing)) return std::nullopt;
        const Vector3D tm = dot(t->tangent, along) < 0.0 ? -t->tangent : t->tangent;
        if (angle_to(tm, along) > angle_to(p.tangent, along) + angle_to(q.tangent, along) + FIRST_TURN) {
            return std::nullopt;
        }
        return traced_point(m, x->b.point, x->at, tm, *t, false, false);
    }

    // A walk under way: where it is and how it steps there, and what it has
    // passed.
    struct Walk {
        Walk(double sign_, const TracedPoint& start_, std::optional<std::size_t> sibling_,
             std::vector<TracedPoint>& points_, const SurfaceD1& da0, const SurfaceD1& db0)
            : sign(sign_),
              start(start_),
              sibling(sibling_),
              points(points_),
              at(points_.back()),
              da(da0),
              db(db0),
              sense(sign_) {}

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
        double sense;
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
    bool repeats(Walk& w, Repeat& r, std::uint32_t count) const {
        const auto same = [&](const TracedPoint& p) {
            return distance(w.at.point, p.point) <= REPEAT_SHARE * c_ && dot(w.at.tangent, p.tangent) > 0.0;
        };
        if (r.moved_at > 0 && count > r.moved_at + 1 && same(w.points[r.index])) {
            const TracedPoint& kept = w.points[r.index];
            const auto slopes = [&] { return std::pair<const SurfaceD1&, const SurfaceD1&>(w.da, w.db); };
            const double gap = distance(w.at.point, kept.point);
            if (!on_another_fold(limits_, w.at.at, kept.at, kept.at, 0.0, gap, slopes, REPEAT_SHARE * c_)) {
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

    // One try of a step of length w.h from w.at.
    TAVRILON_FORCE_INLINE Tried step(Walk& w) const {
        const Vector3D step = w.at.tangent * w.h;
        const auto inc_a = tangent_increment(w.da, step);
        const auto inc_b = tangent_increment(w.db, step);
        const ParamQuad predicted{w.at.at[0] + inc_a[0], w.at.at[1] + inc_a[1], w.at.at[2] + inc_b[0],
                                  w.at.at[3] + inc_b[1]};
        // A step leaves its smooth stretch where the prediction does, or
        // where the corrected point does.
        std::optional<Exit> exit = first_exit(limits_, w.regions, w.at.at, predicted, w.da, w.db, w.h);
        std::optional<Accepted> next;
        const bool over_pole = exit && collapses(*exit);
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
        std::optional<Accepted> next = normal_step(w.sense, w.at, w.h, w.kappa,
                                                   projected(pole_side, w.at.point + w.at.tangent * w.h, predicted));
        if (next && first_exit(limits_, w.regions, w.at.at, next->point.at, w.da, w.db, w.h)) next.reset();
        return next;
    }

    // A step inside the smooth stretch, aimed by the second-order prediction;
    // `exit` becomes where its end leaves the stretch or is held on a domain
    // bound, if it does.
    TAVRILON_FORCE_INLINE std::optional<Accepted> step_within(const Walk& w, const ParamQuad& predicted,
                                                              std::optional<Exit>& exit) const {
        ParamQuad aimed = predicted;
        for (std::size_t k = 0; k < 4; ++k) aimed[k] += 0.5 * w.bend[k] * w.h * w.h;
        std::optional<Accepted> next = normal_step(w.sense, w.at, w.h, w.kappa, aimed);
        // Beside a pole one partial derivative nearly vanishes and the
        // first-order prediction of its parameter is lost: aimed where the
        // step's end projects instead.
        for (std::size_t side = 0; side < 4 && !next; side += 2) {
            if (lopsided(side == 0 ? w.da : w.db)) {
                next = normal_step(w.sense, w.at, w.h, w.kappa,
                                   projected(side, w.at.point + w.at.tangent * w.h, aimed));
            }
        }
        if (next) exit = first_exit(limits_, w.regions, w.at.at, next->point.at, w.da, w.db, w.h);
        if (next && !exit)
            exit = held_at_bound(limits_, next->point.at, next->point.gap, limits_.meeting(w.at.crossing));
        return next;
    }

    // A step that leaves its smooth stretch ends where it crosses the
    // stretch's bound: the walk ends at a domain bound and goes on over a
    // crease. Taken again shorter where that point or the one halfway to it
    // is not found.
    Tried step_to_exit(Walk& w, const ParamQuad& predicted, const Exit& exit) const {
        std::optional<TracedPoint> end = edge_point(w.sign, w.at, w.h, w.kappa, predicted, exit, w.regions);
        // The crossing found must be the first: the others of the step's
        // parameters still inside their stretches.
        if (end && !inside_but_crease(w.regions, end->at, exit.index, w.da, w.db)) end.reset();
        std::optional<TracedPoint> middle = end ? halfway(w.at, *end) : std::nullopt;
        if (middle && !inside(w.regions, middle->at, w.da, w.db, w.h)) middle.reset();
        if (!middle && !(end && distance(end->point, w.at.point) <= c_)) {
            w.h = step_rule::halved(w.h);
            return {Tried::Kind::Again};
        }
        if (middle) {
            w.points.push_back(*middle);
            // A loop from a seed on a crease comes round to it over that
            // crease.
            if (!w.sibling && w.points.size() >= 7 && closes(w.start, w.at, *end, w.reach, w.turned, w.da, w.db)) {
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
        if (std::abs(w.start.at[exit.index] - exit.value) * magnitude(partial_of(exit.index, w.da, w.db)) <= c_) {
            // The start is on the crease, a corner: the arrival, then the way
            // on over the crease.
            TracedPoint arrival = end;
            arrival.corner = true;
            TracedPoint home = w.points.front();
            home.corner = true;
            const bool beyond = exit.value == w.regions[exit.index].second;
            if (const std::optional<Departure> on = departure(arrival, exit.index, beyond, &w.regions)) {
                home.tangent = on->point.tangent;
            }
            w.points.push_back(arrival);
            w.points.push_back(home);
        } else {
            // The start lies before the crease.
            const TracedPoint home = homecoming(w.start, w.sign, w.at, w.regions);
            w.points.pop_back();
            if (std::optional<TracedPoint> last = halfway(w.at, home)) w.points.push_back(*last);
            w.points.push_back(home);
        }
    }

    // Over the crease the curve leaves at another angle (at a fold, maybe
    // turning sharply back). Where the surface is smooth across the crease,
    // a curve beyond it that would run back means the curve only touches the
    // crease: it turns back into the stretch it came from.
    Tried over_crease(Walk& w, const Exit& exit) const {
        const bool upward = exit.value == w.regions[exit.index].second;
        std::optional<Departure> out = departure(w.points.back(), exit.index, upward, &w.regions);
        bool over = true;
        if (out && dot(out->point.tangent, w.points.back().tangent) < 0.0) {
            std::optional<Departure> back = staying(w.points.back(), exit.index, !upward, &w.regions);
            if (back && angle_to(back->point.tangent, -out->point.tangent) <= SMOOTH_TURN) {
                // Back at the crease point it turned back from, the curve
                // does cross there.
                if (w.stayed && distance(w.stayed_at, back->point.point) <= c_) {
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
        if (over) w.regions[exit.index] = region_of(limits_, exit.index, exit.value, upward);
        // From the crease the walk sets off as from a start.
        w.h = step_rule::first(limits_.longest_step_at(w.at.at), c_);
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
        if (error > limits_.fit_tolerance()) {
            w.h = step_rule::after_error(w.h, error, limits_.fit_tolerance());
            return {Tried::Kind::Again};
        }
        if (!w.sibling && w.points.size() >= 7 &&
            closes(w.start, w.at, next->point, w.reach, w.turned + next->theta, next->da, next->db)) {
            close_at_start(w);
            return {Tried::Kind::Ended, {WalkEnd::Kind::Closed, {}}};
        }
        const Contact contact = runs_into(w.at, next->point, w.h, w.sibling, w.start.point);
        if (contact.end) {
            // Running from aside into a traced curve away from its free ends
            // (another branch, where the two cross at a node), the walk goes
            // up to it by shorter steps.
            if (contact.end->kind == WalkEnd::Kind::Stopped && !w.beside && w.h > limits_.on_curve()) {
                w.h = step_rule::halved(w.h);
                return {Tried::Kind::Again};
            }
            if (contact.end->kind == WalkEnd::Kind::Joined) reach_end(contact.end->joined, w.at, w.points);
            return {Tried::Kind::Ended, *contact.end};
        }
        w.beside = contact.on_traced;
        go_on(w, *next, *half.middle, half.next_rate, over_pole, error);
        return {Tried::Kind::On};
    }

    // The point met halfway along a step, and the parameters' rates at the
    // step's end where known.
    struct Halfway {
        std::optional<TracedPoint> middle;
        std::optional<std::array<double, 4>> next_rate;
    };

    // The middle of the step to `next`, when it lies inside the stretch and,
    // where N_A × N_B turned over, the step passes a node.
    TAVRILON_FORCE_INLINE Halfway middle_of(const Walk& w, const std::optional<Accepted>& next, bool over_pole,
                                            std::size_t pole_side) const {
        Halfway half;
        if (next && over_pole) {
            ParamQuad average{};
            for (std::size_t k = 0; k < 4; ++k) average[k] = 0.5 * (w.at.at[k] + next->point.at[k]);
            const Point3D mid = w.at.point + (next->point.point - w.at.point) * 0.5;
            half.middle = halfway(w.at, next->point, std::nullopt, projected(pole_side, mid, average));
        } else if (next) {
            half.next_rate = rates(next->da, next->db, next->point.tangent);
            half.middle = halfway(w.at, next->point,
                                  NearStart{hermite_middle(w.at, w.rate, next->point, *half.next_rate), w.da, w.db});
        }
        if (half.middle && !inside(w.regions, half.middle->at, w.da, w.db, w.h)) half.middle.reset();
        if (half.middle && next->turned_over && !through_node(w.at, *half.middle, next->point)) half.middle.reset();
        return half;
    }

    // The walk come round to its start within a step: the last step's end
    // dropped where it lies on the start already.
    void close_at_start(Walk& w) const {
        const TracedPoint home = homecoming(w.start, w.sign, w.at, w.regions);
        if (distance(w.start.point, w.at.point) < 0.1 * w.h && !w.points.back().corner) {
            w.points.pop_back();
            if (!w.points.back().node) w.points.pop_back();
        }
        if (std::optional<TracedPoint> last = halfway(w.points.back(), home)) w.points.push_back(*last);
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
        w.h = step_rule::after_fit(w.h, limits_.longest_step_along(w.at.at, w.rate), error, limits_.fit_tolerance());
    }

    // Whether the chord from `at` to `next` passes the start within its
    // bulge allowance after the walk has been farther from the start than
    // twice that, or has turned round (the walk has come round), with the
    // start's parameters by the chord's (derivatives da, db near it): a
    // stretch on another fold of a surface passing by the start does not
    // close the loop.
    TAVRILON_FORCE_INLINE bool closes(const TracedPoint& start, const TracedPoint& at, const TracedPoint& next,
                                      double reach, double turned, const SurfaceD1& da,
                                      const SurfaceD1& db) const noexcept {
        const double allowance = bulge_allowance(at, next) + limits_.same_curve_at(next.crossing);
        if (!(reach > 2.0 * allowance) && !(turned > HALF_TURN)) return false;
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
        const double w = share_along(start.point, at.point, next.point);
        return on_another_fold(limits_, start.at, at.at, next.at, w, chord, slopes, 2.0 * (chord + allowance));
    }

    // What the end pn of a step meets: no traced curve, or a traced curve
    // beside which the walk goes on, or one that ends the walk.
    struct Contact {
        bool on_traced = false;
        std::optional<WalkEnd> end;
    };

    // Where pn lies on a stored fragment, the end of the walk (but for the
    // sibling's stretch beside the start): joined to the fragment's free end
    // when pn is near it and the end lies ahead of `at` within the step, the
    // fragment running on from it the way the walk goes; stopped otherwise.
    Contact runs_into(const TracedPoint& at, const TracedPoint& pn, double h, std::optional<std::size_t> sibling,
                      Point3D start) const {
        const std::optional<TracedSegment> hit = traced_through(traced_, a_, b_, pn.point, pn.at, limits_,
                                                                limits_.on_curve());
        if (!hit) return {};
        // Beside the start the walk lies on its sibling's first stretch.
        if (sibling && hit->fragment == *sibling &&
            (hit->index == 0 || !(distance(pn.point, start) > 2.0 * limits_.same_curve_at(pn.crossing)))) {
            return {true, std::nullopt};
        }
        const Fragment& f = traced_.fragments()[hit->fragment];
        const std::size_t segments = f.points.size() - 1;
        const auto joinable = [&](std::size_t end) {
            if (f.links[end] || (end == 0 && sibling && hit->fragment == *sibling)) return false;
            const TracedPoint& e = end == 0 ? f.points.front() : f.points.back();
            const Vector3D to = e.point - at.point;
            if ((end == 0 ? hit->index >= JOIN_SEGMENTS : hit->index + JOIN_SEGMENTS < segments) &&
                !near_end(f, end, pn))
                return false;
            // The step's own arc must reach the end: beyond it the curve
            // is not yet traced.
            if (dot(to, at.tangent) > dot(pn.point - at.point, at.tangent) + limits_.same_curve()) return false;
            if (dot(to, at.tangent) < -limits_.same_curve() || magnitude(to) > 2.0 * h + limits_.same_curve()) {
                return false;
            }
            // Going on into the fragment: along its tangent at its start,
            // against it at its end.
            const double along = dot(e.tangent, at.tangent);
            return end == 0 ? along > 0.0 : along < 0.0;
        };
        const bool first = joinable(0);
        const bool last = joinable(1);
        // Across a shallow crossing the band where the surfaces stay within
        // the confusion is wide: a walk enters it beside a fragment before
        // reaching the fragment's free end. It walks on to that end.
        const auto ahead = [&](std::size_t end) {
            if (f.links[end] || (end == 0 && sibling && hit->fragment == *sibling)) return false;
            const TracedPoint& e = end == 0 ? f.points.front() : f.points.back();
            const Vector3D to = e.point - at.point;
            if (!(magnitude(to) <= 2.0 * h + limits_.same_curve_at(pn.crossing))) return false;
            // Where a walk stalled, its direction tells little: a walk that
            // cannot join there goes on beside it, up to where it stalls
            // itself.
            if (f.stalled[end]) return dot(to, at.tangent) > -limits_.same_curve();
            const double along = dot(e.tangent, at.tangent);
            return dot(to, at.tangent) > limits_.same_curve() && (end == 0 ? along > 0.0 : along < 0.0);
        };
        if (!first && !last && (ahead(0) || ahead(1))) return {true, std::nullopt};
        if (first && last) {
            const bool nearer_first = distance(pn.point, f.points.front().point) <=
                                      distance(pn.point, f.points.back().point);
            return {true, WalkEnd{WalkEnd::Kind::Joined, {hit->fragment, nearer_first ? 0u : 1u}}};
        }
        if (first) return {true, WalkEnd{WalkEnd::Kind::Joined, {hit->fragment, 0}}};
        if (last) return {true, WalkEnd{WalkEnd::Kind::Joined, {hit->fragment, 1}}};
        return {true, WalkEnd{}};
    }

    // The end of a walk whose step fell below the shortest. Round the tip of
    // a hairpin or a cusp narrower than that step the curve turns back where
    // no walk follows it, and the walks from either side stall there: one
    // stalling within the same-curve distance of another's stalled free end
    // (not its sibling's) joins it, where the curve is met across the middle
    // of their gap. Where it is not (two sharp turns back beside each other,
    // the stretch between them running off the gap and back), the walk stays
    // stalled: the stretch between is left to a seed on it, and the walks
    // from there join each end. Ends within a confusion join as one point.
    WalkEnd stall(Walk& w) const {
        std::optional<FragmentEnd> best;
        double nearest = limits_.same_curve_at(w.at.crossing);
        traced_.near(w.at.point, [&](TracedSegment s) {
            if (w.sibling && s.fragment == *w.sibling) return;
            for_stalled_ends(traced_, s, [&](std::size_t end, Point3D e) {
                const double d = distance(e, w.at.point);
                if (d <= nearest) {
                    nearest = d;
                    best = FragmentEnd{s.fragment, end};
                }
            });
        });
        if (!best) return {WalkEnd::Kind::Stopped, {}, true};
        const TracedPoint end = joined_end(*best);
        const std::optional<TracedPoint> tip = halfway(w.points.back(), end, std::nullopt,
                                                       across_join(w.points.back(), end));
        if (!tip && distance(end.point, w.points.back().point) > c_) return {WalkEnd::Kind::Stopped, {}, true};
        if (tip && turn_at_tip(*tip, end, w.points)) return {WalkEnd::Kind::Joined, *best};
        // Without that point the corner is at the other's end, reached along
        // the walk's last chord and left along the other fragment's first.
        reach_end(*best, w.at, w.points);
        const Fragment& f = traced_.fragments()[best->fragment];
        if (w.points.size() < 2 || f.points.size() < 2) return {WalkEnd::Kind::Joined, *best};
        TracedPoint& arrival = w.points.back();
        const Point3D before = w.points[w.points.size() - 2].point;
        const Point3D beyond = best->end == 0 ? f.points[1].point : f.points[f.points.size() - 2].point;
        const std::optional<Vector3D> in = normalized(arrival.point - before);
        const std::optional<Vector3D> out = normalized(beyond - arrival.point);
        if (in && out) {
            arrival.tangent = *in;
            arrival.corner = true;
            TracedPoint departure = arrival;
            departure.tangent = *out;
            w.points.push_back(departure);
        }
        return {WalkEnd::Kind::Joined, *best};
    }

    // Round the tip of a hairpin between a stalled walk's last point and
    // another's stalled end the curve turns back through the plane across
    // the middle of the gap, off the chord by about half the gap for a round
    // tip (however near the ends lie, the tip may lie farther off than they
    // do apart). Met there, that point is a corner reached along the chord
    // from the walk's last point and left along the chord to the other's
    // end, where the walk ends: the fit, which merges points nearer each
    // other than the confusion, keeps a corner over the others. Met nearer
    // the chord than TIP_DEPTH_SHARE of the gap, the arms run on along the
    // chord (a cusp, whose arms overlap, or walks that stalled facing each
    // other); nearer than TIP_CONFUSIONS confusions, the chord is about as
    // near the tip as the fit to its points. False, nothing added, in those
    // cases. `tip` is the point met across the middle of the gap.
    bool turn_at_tip(TracedPoint tip, const TracedPoint& end, std::vector<TracedPoint>& points) const {
        const Point3D last = points.back().point;
        const double depth = distance(tip.point, last + (end.point - last) * 0.5);
        if (!(depth >= TIP_DEPTH_SHARE * distance(last, end.point)) || !(depth >= TIP_CONFUSIONS * c_)) return false;
        const std::optional<Vector3D> in = normalized(tip.point - last);
        const std::optional<Vector3D> out = normalized(end.point - tip.point);
        if (!in || !out) return false;
        tip.node = true;
        tip.corner = true;
        TracedPoint departure = tip;
        tip.tangent = *in;
        departure.tangent = *out;
        const std::array<TracedPoint, 3> added{tip, departure, end};
        points.insert(points.end(), added.begin(), added.end());
        return true;
    }

    // The free end `joined` of a stored fragment as a walk joining it ends:
    // a node, headed into the fragment.
    TracedPoint joined_end(FragmentEnd joined) const {
        const Fragment& f = traced_.fragments()[joined.fragment];
        TracedPoint end = joined.end == 0 ? f.points.front() : f.points.back();
        if (joined.end == 1) end.tangent = -end.tangent;
        end.node = true;
        end.corner = false;
        return end;
    }

    // The parameters halfway from a stalled walk's last point `at` to the
    // stalled end `end` of another fragment, where the curve across their
    // gap is met first: the two were traced apart, and a periodic parameter
    // of each may have been wrapped on another turn (two walks stalled
    // either side of a seam), so that is taken on the turn of the walk's.
    ParamQuad across_join(const TracedPoint& at, const TracedPoint& end) const noexcept {
        ParamQuad guess{};
        for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (at.at[k] + on_turn_of(limits_, k, at.at[k], end.at[k]));
        return guess;
    }

    // The walk's last stretch, from `at` to the end of the fragment it joins:
    // stored with the walk, so that a seed there finds it traced.
    void reach_end(FragmentEnd joined, const TracedPoint& at, std::vector<TracedPoint>& points) const {
        const TracedPoint end = joined_end(joined);
        if (!(distance(end.point, at.point) > c_)) return;
        if (std::optional<TracedPoint> middle = halfway(at, end)) points.push_back(*middle);
        points.push_back(end);
    }

    // Whether p lies on one of the JOIN_SEGMENTS segments at the end `end`
    // of f. Across a shallow crossing the band around a fragment is wide
    // and the segment a point is first found on may be any of several.
    bool near_end(const Fragment& f, std::size_t end, const TracedPoint& p) const noexcept {
        const std::size_t segments = f.points.size() - 1;
        const std::size_t count = std::min(JOIN_SEGMENTS, segments);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t i = end == 0 ? j : segments - 1 - j;
            const TracedPoint& p0 = f.points[i];
            const TracedPoint& p1 = f.points[i + 1];
            const double radius = limits_.within_band(min_ignoring_nan(p0.crossing, p1.crossing), limits_.on_curve());
            if (distance_to_arc(p.point, p0, p1) <= radius) return true;
        }
        return false;
    }

    // Whether every non-periodic parameter of x lies in its stretch, or
    // beyond it by no more than rounding next to a step of length h
    // (derivatives da, db near x).
    bool inside(const Regions& regions, const ParamQuad& x, const SurfaceD1& da, const SurfaceD1& db,
                double h) const noexcept {
        for (std::size_t k = 0; k < 4; ++k) {
            if (limits_.period[k] > 0.0) continue;
            const auto [lo, hi] = regions[k];
            if ((x[k] < lo && passes(limits_, k, x[k], lo, da, db, h)) ||
                (x[k] > hi && passes(limits_, k, x[k], hi, da, db, h))) {
                return false;
            }
        }
        return true;
    }

    // The same, but for a parameter beyond its bound by no more than the
    // confusion on the surface (derivatives da, db near x): where creases of
    // both surfaces meet in one line, a point on one lies on the other too.
    bool inside_but_crease(const Regions& regions, const ParamQuad& x, std::size_t skip, const SurfaceD1& da,
                           const SurfaceD1& db) const noexcept {
        for (std::size_t k = 0; k < 4; ++k) {
            if (k == skip || limits_.period[k] > 0.0) continue;
            const double beyond = max_ignoring_nan(regions[k].first - x[k], x[k] - regions[k].second);
            if (!(beyond > 0.0)) continue;
            if (!(beyond * magnitude(partial_of(k, da, db)) <= c_)) return false;
        }
        return true;
    }

    // The start as a walk that has come round reaches it: a seed on a crease
    // is a corner, reached along the tangent of the stretch the walk is in.
    TracedPoint homecoming(const TracedPoint& start, double sign, const TracedPoint& at, const Regions& regions) const {
        TracedPoint home = start;
        home.tangent = start.tangent * sign;
        home.node = true;
        const std::optional<std::size_t> k = crossed_crease(home, a_.eval_d1(start.at[0], start.at[1]),
                                                            b_.eval_d1(start.at[2], start.at[3]));
        if (!k) return home;
        const auto [da, db] = one_sided(start.at, *k, regions[*k].first == start.at[*k]);
        if (const std::optional<CurveDirection> t = curve_direction(da, db, limits_.angular)) {
            home.tangent = dot(t->tangent, at.tangent) < 0.0 ? -t->tangent : t->tangent;
        }
        return home;
    }

    // Both surfaces' first derivatives at x with parameter k moved off a
    // crease to the side `upward` says, by a sliver of the stretch there.
    std::pair<SurfaceD1, SurfaceD1> one_sided(const ParamQuad& x, std::size_t k, bool upward,
                                              const Regions* within = nullptr) const {
        const auto [lo, hi] = region_of(limits_, k, x[k], upward);
        ParamQuad y = x;
        y[k] += (upward ? 1.0 : -1.0) * ONE_SIDED * (hi - lo);
        // The other parameters on the side of their own creases that the walk
        // is in: where creases of both surfaces meet in one line the point
        // lies on both.
        for (std::size_t j = 0; within != nullptr && j < 4; ++j) {
            if (j == k || limits_.period[j] > 0.0) continue;
            const auto [from, to] = (*within)[j];
            const double inset = ONE_SIDED * (to - from);
            y[j] = std::clamp(y[j], from + inset, to - inset);
        }
        return {a_.eval_d1(y[0], y[1]), b_.eval_d1(y[2], y[3])};
    }

    // The meeting point with parameter `exit.index` held at its exit value,
    // when it lies ahead of `at` within two steps; its tangent is the one the
    // curve arrives with.
    std::optional<TracedPoint> edge_point(double sign, const TracedPoint& at, double h, double kappa,
                                          const ParamQuad& predicted, const Exit& exit, const Regions& regions) const {
        const std::optional<ParamQuad> x = meet_with_fixed(a_, b_, predicted, exit.index, exit.value,
                                                           limits_.meeting(at.crossing));
        if (!x) return std::nullopt;
        const Point3D pb = a_.eval_point((*x)[0], (*x)[1]);
        if (dot(pb - at.point, at.tangent) < -c_ || distance(pb, at.point) > 2.0 * h) return std::nullopt;
        const bool upward = exit.value < at.at[exit.index];
        const auto [da, db] = exit.crease ? one_sided(*x, exit.index, upward, &regions)
                                          : std::pair{a_.eval_d1((*x)[0], (*x)[1]), b_.eval_d1((*x)[2], (*x)[3])};
        const std::optional<CurveDirection> t = curve_direction(da, db, limits_.angular);
        Vector3D tangent = t ? t->tangent * sign : at.tangent;
        if (dot(tangent, at.tangent) < 0.0) tangent = -tangent;
        // A short last step may end anywhere near; a longer one turns as any.
        if (distance(pb, at.point) > limits_.same_curve() && !turn_of(at, pb, tangent, h, kappa)) return std::nullopt;
        const Point3D on_b = b_.eval_point((*x)[2], (*x)[3]);
        if (t) return traced_point(pb, on_b, *x, tangent, *t, true, false);
        return TracedPoint{pb, *x, tangent, true, false, 0.0, {}, {}, pb - on_b};
    }

    struct Departure {
        TracedPoint point;
        SurfaceD1 da;
        SurfaceD1 db;
    };

    // The way on from a point on a crease of parameter k into the stretch
    // beyond (`upward` of it): the tangent there, turned so that k moves on.
    std::optional<Departure> departure(const TracedPoint& on, std::size_t k, bool upward,
                                       const Regions* within = nullptr) const {
        const auto [da, db] = one_sided(on.at, k, upward, within);
        const std::optional<CurveDirection> t = curve_direction(da, db, limits_.angular);
        if (!t) return std::nullopt;
        const SurfaceD1& owner = k < 2 ? da : db;
        const auto rise = tangent_increment(owner, t->tangent);
        const double moves = rise[k % 2];
        if (!(moves != 0.0)) return std::nullopt;
        const Vector3D out = (moves > 0.0) == upward ? t->tangent : -t->tangent;
        return Departure{traced_point(on.point, on.point - on.gap, on.at, out, *t, true, true), da, db};
    }

    // The way on from a point on a crease of parameter k back into the
    // stretch on the side `upward` says: the tangent there, turned along the
    // arrival.
    std::optional<Departure> staying(const TracedPoint& on, std::size_t k, bool upward,
                                     const Regions* within = nullptr) const {
        const auto [da, db] = one_sided(on.at, k, upward, within);
        const std::optional<CurveDirection> t = curve_direction(da, db, limits_.angular);
        if (!t) return std::nullopt;
        const Vector3D out = dot(t->tangent, on.tangent) < 0.0 ? -t->tangent : t->tangent;
        return Departure{traced_point(on.point, on.point - on.gap, on.at, out, *t, true, true), da, db};
    }

    const TracedCurves& traced_;
    const Surface& a_;
    const Surface& b_;
    const MarchLimits& limits_;
    double c_;
};

}  // namespace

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
            take(share_along(p, p0.point, p1.point));
            return;
        }
        const bool by_arc = off_arc <= radius;
        if (!by_arc && !(TracedCurves::distance_to_segment(p, p0.point, p1.point) <= bulge_allowance(p0, p1) + radius))
            return;
        const double w = share_along(p, p0.point, p1.point);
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
        if (apart > least && apart <= radius && !across_band(a, b, direction(), *x, across * (1.0 / len), p, limits)) {
            return;
        }
        take(w);
    });
    return found;
}

namespace {

// Whether a free end of a stored fragment where its walk stalled lies
// within `reach` of p.
bool beside_stalled_end(const TracedCurves& traced, Point3D p, double reach) {
    if (!traced.any_stalled()) return false;
    bool found = false;
    traced.near(p, [&](TracedSegment s) {
        for_stalled_ends(traced, s, [&](std::size_t, Point3D e) { found = found || distance(e, p) <= reach; });
    });
    return found;
}

}  // namespace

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
    const Point3D start = da.point;
    const std::optional<CurveDirection> t0 = direction_at(a, b, limits, seed, da, db);
    if (!t0 || !parts(*t0, seed, limits) || !crosses_at(a, b, seed, da, db, *t0, limits)) return;

    const TracedPoint origin = traced_point(start, db.point, seed, t0->tangent, *t0, true, false);
    const Walker walker(traced, a, b, limits);
    // Forward, then backward unless the forward walk closed a loop; from a
    // seed on a crease, up over it and down.
    std::vector<TracedPoint> forward;
    WalkEnd forward_end{};
    if (const std::optional<Walker::Launch> up = walker.launch(origin, da, db, 1.0, true)) {
        forward_end = walker.walk(up->sign, up->start, up->da, up->db, std::nullopt, forward);
    } else {
        forward.push_back(origin);
    }
    // A forward walk that took no step leaves the backward one to close the
    // loop on the seed.
    const bool stub = forward.size() == 1 && forward_end.kind == WalkEnd::Kind::Stopped;
    const std::size_t f = traced.add(std::move(forward));
    if (forward_end.kind == WalkEnd::Kind::Closed) {
        traced.link({f, 0}, {f, 1});
        return;
    }
    if (forward_end.kind == WalkEnd::Kind::Joined) traced.link({f, 1}, forward_end.joined);
    if (forward_end.stalled) traced.mark_stalled({f, 1});

    std::vector<TracedPoint> backward;
    WalkEnd backward_end{};
    if (const std::optional<Walker::Launch> down = walker.launch(origin, da, db, -1.0, false)) {
        backward_end = walker.walk(down->sign, down->start, down->da, down->db,
                                   stub ? std::nullopt : std::optional<std::size_t>(f), backward);
    } else {
        backward.push_back(origin);
    }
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
    if (backward_end.stalled) traced.mark_stalled({g, 1});
    if (backward_end.kind == WalkEnd::Kind::Joined) {
        // Running into the forward walk's far end closes the loop.
        traced.link({g, 1}, backward_end.joined);
    } else if (backward_end.kind == WalkEnd::Kind::Closed) {
        traced.link({g, 1}, {f, 1});
    }
}

}  // namespace tavrilon
