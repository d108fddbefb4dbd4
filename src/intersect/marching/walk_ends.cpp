#include "intersect/marching/walk_ends.hpp"

#include <algorithm>
#include <array>

#include "intersect/marching/trace_curve.hpp"
#include "values/fp.hpp"

namespace tavrilon {

namespace {

// A walk running into one of the last JOIN_SEGMENTS segments of a fragment
// whose end is free continues that fragment.
constexpr std::size_t JOIN_SEGMENTS = 3;
// Round the tip of a hairpin where two stalled walks join, a point where the
// curve turns back is added off their gap's chord by at least this share of
// the gap and this many confusions (see turn_at_tip).
constexpr double TIP_DEPTH_SHARE = 1.0 / 3.0;
constexpr double TIP_CONFUSIONS = 0.25;

const TracedPoint& end_point(const Fragment& f, std::size_t end) noexcept {
    return end == 0 ? f.points.front() : f.points.back();
}

// Whether a walk along `tangent` goes on into f at its end `end`: along its
// tangent at its start, against it at its end.
bool heads_into(const Fragment& f, std::size_t end, Vector3D tangent) noexcept {
    const double along = dot(end_point(f, end).tangent, tangent);
    return end == 0 ? along > 0.0 : along < 0.0;
}

// The fragment a step's end was found on, at its segment `index`, and
// whether it is the walk's sibling.
struct Hit {
    const Fragment& f;
    std::size_t index;
    bool sibling;
};

// How far ahead of `at`, along its tangent, the end `end` of the fragment
// hit lies, when that end is free (not linked, nor the start the walk shares
// with its sibling) and lies within `reach` of `at`.
std::optional<double> free_end_ahead(const Hit& hit, std::size_t end, const TracedPoint& at, double reach) {
    if (hit.f.links[end] || (end == 0 && hit.sibling)) return std::nullopt;
    const Vector3D to = end_point(hit.f, end).point - at.point;
    if (!(magnitude(to) <= reach)) return std::nullopt;
    return dot(to, at.tangent);
}

// Whether p lies on one of the JOIN_SEGMENTS segments at the end `end` of
// the fragment hit: the segment it was found on, or, across a shallow
// crossing, where the band around a fragment is wide and that segment may
// be any of several, the arc of one within the band.
bool at_end_segments(const MarchLimits& limits, const Hit& hit, std::size_t end, const TracedPoint& p) noexcept {
    const std::size_t segments = hit.f.points.size() - 1;
    if (end == 0 ? hit.index < JOIN_SEGMENTS : hit.index + JOIN_SEGMENTS >= segments) return true;
    const std::size_t count = std::min(JOIN_SEGMENTS, segments);
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = end == 0 ? j : segments - 1 - j;
        const TracedPoint& p0 = hit.f.points[i];
        const TracedPoint& p1 = hit.f.points[i + 1];
        const double radius = limits.within_band(min_ignoring_nan(p0.crossing, p1.crossing), limits.on_curve());
        if (distance_to_arc(p.point, p0, p1) <= radius) return true;
    }
    return false;
}

// Whether the step joins the free end `end` of the fragment hit: found by
// that end, within a jump of the step's start and no farther along than the
// step's own arc (beyond it the curve is not yet traced), the fragment
// running on from it the way the walk goes.
bool joins(const MarchLimits& limits, const Hit& hit, std::size_t end, const StepAhead& s) {
    if (!at_end_segments(limits, hit, end, s.pn)) return false;
    const std::optional<double> ahead = free_end_ahead(hit, end, s.at, jump_bound(s.h) + limits.same_curve());
    if (!ahead) return false;
    if (*ahead > dot(s.pn.point - s.at.point, s.at.tangent) + limits.same_curve()) return false;
    if (*ahead < -limits.same_curve()) return false;
    return heads_into(hit.f, end, s.at.tangent);
}

// Whether the free end `end` of the fragment hit lies ahead within a jump:
// across a shallow crossing the band where the surfaces stay within the
// confusion is wide, and a walk enters it beside a fragment before reaching
// the fragment's free end. Where a walk stalled, its direction tells
// little: a walk that cannot join there goes on beside it, up to where it
// stalls itself.
bool end_ahead(const MarchLimits& limits, const Hit& hit, std::size_t end, const StepAhead& s) {
    const std::optional<double> ahead = free_end_ahead(hit, end, s.at,
                                                       jump_bound(s.h) + limits.same_curve_at(s.pn.crossing));
    if (!ahead) return false;
    if (hit.f.stalled[end]) return *ahead > -limits.same_curve();
    return *ahead > limits.same_curve() && heads_into(hit.f, end, s.at.tangent);
}

// Calls f(end, point) for each free end of the fragment of segment s that
// the segment reaches and where the walk that made it stalled.
template <class F>
void for_stalled_ends(const TracedCurves& traced, TracedSegment s, F&& f) {
    const Fragment& fr = traced.fragments()[s.fragment];
    for (std::size_t end = 0; end < 2; ++end) {
        if (!fr.stalled[end] || fr.links[end] || s.index != (end == 0 ? 0 : fr.points.size() - 2)) continue;
        f(end, end_point(fr, end).point);
    }
}

// The free end `joined` of a stored fragment as a walk joining it ends:
// a node, headed into the fragment.
TracedPoint joined_end(const TracedCurves& traced, FragmentEnd joined) {
    TracedPoint end = end_point(traced.fragments()[joined.fragment], joined.end);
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
ParamQuad across_join(const MarchLimits& limits, const TracedPoint& at, const TracedPoint& end) noexcept {
    ParamQuad guess{};
    for (std::size_t k = 0; k < 4; ++k) guess[k] = 0.5 * (at.at[k] + on_turn_of(limits, k, at.at[k], end.at[k]));
    return guess;
}

// The point p as a corner reached from `before` and left towards `beyond`:
// arrival and departure, each along its chord; none where a chord has no
// length.
std::optional<std::array<TracedPoint, 2>> corner_at(TracedPoint p, Point3D before, Point3D beyond) {
    const std::optional<Vector3D> in = normalized(p.point - before);
    const std::optional<Vector3D> out = normalized(beyond - p.point);
    if (!in || !out) return std::nullopt;
    p.corner = true;
    TracedPoint departure = p;
    p.tangent = *in;
    departure.tangent = *out;
    return std::array<TracedPoint, 2>{p, departure};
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
bool turn_at_tip(TracedPoint tip, const TracedPoint& end, std::vector<TracedPoint>& points, double confusion) {
    const Point3D last = points.back().point;
    const double depth = distance(tip.point, last + (end.point - last) * 0.5);
    if (!(depth >= TIP_DEPTH_SHARE * distance(last, end.point)) || !(depth >= TIP_CONFUSIONS * confusion)) {
        return false;
    }
    tip.node = true;
    const std::optional<std::array<TracedPoint, 2>> corner = corner_at(tip, last, end.point);
    if (!corner) return false;
    const std::array<TracedPoint, 3> added{(*corner)[0], (*corner)[1], end};
    points.insert(points.end(), added.begin(), added.end());
    return true;
}

// Without a tip met, the corner where a stalled walk joins another's end is
// at that end, reached along the walk's last chord and left along the other
// fragment's first.
void corner_at_end(const WalkPair& pair, FragmentEnd best, const TracedPoint& at, std::vector<TracedPoint>& points) {
    reach_end(pair, best, at, points);
    const Fragment& f = pair.traced.fragments()[best.fragment];
    if (points.size() < 2 || f.points.size() < 2) return;
    const Point3D beyond = best.end == 0 ? f.points[1].point : f.points[f.points.size() - 2].point;
    if (const auto corner = corner_at(points.back(), points[points.size() - 2].point, beyond)) {
        points.back() = (*corner)[0];
        points.push_back((*corner)[1]);
    }
}

}  // namespace

Contact run_into(const WalkPair& pair, const StepAhead& s) {
    const MarchLimits& limits = pair.limits;
    const std::optional<TracedSegment> hit = traced_through(pair.traced, pair.a, pair.b, s.pn.point, s.pn.at, limits,
                                                            limits.on_curve());
    if (!hit) return {};
    const bool sibling = s.sibling && hit->fragment == *s.sibling;
    // Beside the start the walk lies on its sibling's first stretch.
    if (sibling && (hit->index == 0 || !(distance(s.pn.point, s.start) > 2.0 * limits.same_curve_at(s.pn.crossing)))) {
        return {true, std::nullopt};
    }
    const Hit h{pair.traced.fragments()[hit->fragment], hit->index, sibling};
    const bool first = joins(limits, h, 0, s);
    const bool last = joins(limits, h, 1, s);
    if (!first && !last && (end_ahead(limits, h, 0, s) || end_ahead(limits, h, 1, s))) return {true, std::nullopt};
    if (first || last) {
        // Joining both ends, the nearer one.
        const bool nearer_first = first && (!last || distance(s.pn.point, h.f.points.front().point) <=
                                                         distance(s.pn.point, h.f.points.back().point));
        return {true, WalkEnd{WalkEnd::Kind::Joined, {hit->fragment, nearer_first ? 0u : 1u}}};
    }
    // Running from aside into a traced curve away from its free ends
    // (another branch, where the two cross at a node), the walk goes up to
    // it by shorter steps before it stops.
    if (!s.beside && s.h > limits.on_curve()) return {true, std::nullopt, true};
    return {true, WalkEnd{}};
}

WalkEnd stall(const WalkPair& pair, const TracedPoint& at, std::optional<std::size_t> sibling,
              std::vector<TracedPoint>& points) {
    std::optional<FragmentEnd> best;
    double nearest = pair.limits.same_curve_at(at.crossing);
    pair.traced.near(at.point, [&](TracedSegment s) {
        if (sibling && s.fragment == *sibling) return;
        for_stalled_ends(pair.traced, s, [&](std::size_t end, Point3D e) {
            const double d = distance(e, at.point);
            if (d <= nearest) {
                nearest = d;
                best = FragmentEnd{s.fragment, end};
            }
        });
    });
    if (!best) return {WalkEnd::Kind::Stopped, {}, true};
    const TracedPoint end = joined_end(pair.traced, *best);
    const std::optional<TracedPoint> tip = halfway(pair, points.back(), end, std::nullopt,
                                                   across_join(pair.limits, points.back(), end));
    const double c = pair.limits.confusion;
    if (!tip && distance(end.point, points.back().point) > c) return {WalkEnd::Kind::Stopped, {}, true};
    if (!(tip && turn_at_tip(*tip, end, points, c))) corner_at_end(pair, *best, at, points);
    return {WalkEnd::Kind::Joined, *best};
}

void reach_end(const WalkPair& pair, FragmentEnd joined, const TracedPoint& at, std::vector<TracedPoint>& points) {
    const TracedPoint end = joined_end(pair.traced, joined);
    if (!(distance(end.point, at.point) > pair.limits.confusion)) return;
    if (std::optional<TracedPoint> middle = halfway(pair, at, end)) points.push_back(*middle);
    points.push_back(end);
}

bool beside_stalled_end(const TracedCurves& traced, Point3D p, double reach) {
    if (!traced.any_stalled()) return false;
    bool found = false;
    traced.near(p, [&](TracedSegment s) {
        for_stalled_ends(traced, s, [&](std::size_t, Point3D e) { found = found || distance(e, p) <= reach; });
    });
    return found;
}

}  // namespace tavrilon
