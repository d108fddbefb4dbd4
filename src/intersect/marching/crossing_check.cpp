#include "intersect/marching/crossing_check.hpp"

#include <cmath>
#include <optional>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

// Crossing at the angle found, the surfaces part by this many confusions at
// the distance probed.
constexpr double PARTING = 4.0;
// The share of the confusion the nearer side must part by.
constexpr double NEAR_SIDE = 0.25;
// A probe leaves a surface's range when the part of its way that a leaving
// parameter makes, or the distance its point falls short, exceeds this share.
constexpr double EDGE_SHARE = 0.25;
// Gauss-Newton steps to the foot on the other surface: from the curve's
// point there the foot lies within the square of the probe distance times
// the curvature, which two steps take below rounding.
constexpr int FOOT_STEPS = 2;
// A foot is taken when the point lies off its normal by no more than this
// share of its distance (or of the confusion).
constexpr double FOOT_SHARE = 0.01;
// Where probes at the full reach show no crossing and one of them leaves its
// surface, they are made again at this share of it.
constexpr double NEARER = 0.5;

// The unit normal of a surface at a point, or nothing where it has none.
std::optional<Vector3D> unit_normal(const SurfaceD1& d) noexcept {
    const Vector3D n = cross(d.su, d.sv);
    const double len = magnitude(n);
    if (!(len > 0.0) || !is_finite(len)) return std::nullopt;
    return n * (1.0 / len);
}

// The signed distance from the point reached on `mover` by going `offset`
// across from the curve's point (`dm`, at parameters q[first], q[first + 1])
// to `other`, along other's normal at the foot (or at the curve's point,
// `dother`, where the foot has none). Nothing when the way across leaves
// mover's range. `first` is 0 when mover is the first surface, 2 when not.
std::optional<double> gap_across(const Surface& mover, const Surface& other, const ParamQuad& q, std::size_t first,
                                 const SurfaceD1& dm, const SurfaceD1& dother, Vector3D offset,
                                 const MarchLimits& limits) {
    const Tolerance tol{limits.confusion, limits.angular, Tolerance{}.parametric};
    const Point3D target = dm.point + offset;
    const double way = magnitude(offset);
    const auto step = tangent_increment(dm, offset);
    double u = q[first] + step[0];
    double v = q[first + 1] + step[1];
    // A probe along an edge may stray over it by rounding: a parameter that
    // leaves its range by a small part of the way across is held at the edge.
    const auto kept = [&](std::size_t k, double& x, double move, Vector3D rate) {
        if (limits.traces(k, x)) return true;
        if (std::abs(move) * magnitude(rate) > EDGE_SHARE * way) return false;
        const auto [lo, hi] = limits.domain[k];
        x = x < lo ? lo : hi;
        return true;
    };
    const bool stepped = kept(first, u, step[0], dm.su) && kept(first + 1, v, step[1], dm.sv);
    Point3D p = stepped ? mover.eval_point(u, v) : target;
    // Over a pole, or where a parameter leaves its range, the first-order
    // step misses: the target's projection instead, which falls short of
    // the target when the way across leaves the surface.
    if (!stepped || distance(p, target) > EDGE_SHARE * way) {
        const SurfaceProjection f = mover.project_point(target, tol);
        p = mover.eval_point(f.u, f.v);
        if (!(distance(p, target) <= EDGE_SHARE * way)) return std::nullopt;
    }
    // The foot on the other surface by Gauss-Newton steps from the curve's
    // parameters there, or by projection where those wander off (beside a
    // pole, over an edge) or leave the point off the normal.
    const std::size_t second = 2 - first;
    double s = q[second];
    double t = q[second + 1];
    SurfaceD1 d = dother;
    bool found = true;
    for (int i = 0; i < FOOT_STEPS && found; ++i) {
        const auto move = tangent_increment(d, p - d.point);
        s += move[0];
        t += move[1];
        found = limits.traces(second, s) && limits.traces(second + 1, t);
        if (found) d = other.eval_d1(s, t);
    }
    std::optional<Vector3D> n = unit_normal(d);
    if (found && n) {
        const Vector3D off = p - d.point;
        found = magnitude(off - *n * dot(off, *n)) <=
                FOOT_SHARE * max_ignoring_nan(std::abs(dot(off, *n)), limits.confusion);
    }
    if (!found || !n) {
        const SurfaceProjection foot = other.project_point(p, tol);
        d = other.eval_d1(foot.u, foot.v);
        n = unit_normal(d) ? unit_normal(d) : unit_normal(dother);
        if (!n) return std::nullopt;
    }
    return dot(p - d.point, *n);
}

// What probes across both surfaces at `reach` show: a crossing, and on how
// many of the surfaces both probes stayed.
struct Shown {
    bool crossing;
    int measured;
};

Shown shown_at(const Surface& a, const Surface& b, const ParamQuad& q, const SurfaceD1& da, const SurfaceD1& db,
               const CurveDirection& t, const MarchLimits& limits, double reach) {
    const double c = limits.confusion;
    // Opposite sides, one by the confusion at least (the nearer side of a
    // curved pair may part by less where its curvature turns it back).
    const auto parts = [&](std::optional<double> plus, std::optional<double> minus) {
        const double low = min_ignoring_nan(std::abs(*plus), std::abs(*minus));
        const double high = max_ignoring_nan(std::abs(*plus), std::abs(*minus));
        return (*plus > 0.0) != (*minus > 0.0) && low >= NEAR_SIDE * c && high >= c;
    };
    // Either surface may show it: across a fold of one surface that passes
    // near, the other may lie on one side of it whichever way it is probed,
    // while probing across the other surface still finds the first on both
    // sides.
    const Vector3D across_a = cross(t.tangent, t.normal_a) * reach;
    const std::optional<double> plus_a = gap_across(a, b, q, 0, da, db, across_a, limits);
    const std::optional<double> minus_a = gap_across(a, b, q, 0, da, db, -across_a, limits);
    const bool measured_a = plus_a && minus_a;
    if (measured_a && parts(plus_a, minus_a)) return {true, 1};
    const Vector3D across_b = cross(t.tangent, t.normal_b) * reach;
    const std::optional<double> plus_b = gap_across(b, a, q, 2, db, da, across_b, limits);
    const std::optional<double> minus_b = gap_across(b, a, q, 2, db, da, -across_b, limits);
    const bool measured_b = plus_b && minus_b;
    return {measured_b && parts(plus_b, minus_b), int{measured_a} + int{measured_b}};
}

}  // namespace

bool crosses_at(const Surface& a, const Surface& b, const ParamQuad& q, const SurfaceD1& da, const SurfaceD1& db,
                const CurveDirection& t, const MarchLimits& limits) {
    const double reach = min_ignoring_nan(PARTING * limits.confusion / t.crossing, limits.longest_step_at(q));
    if (!(reach > 0.0)) return false;
    const Shown far = shown_at(a, b, q, da, db, t, limits, reach);
    if (far.crossing || far.measured == 0) return true;
    if (far.measured == 2) return false;
    // A probe left its surface: that one may turn back at a fold within the
    // reach. Nearer probes still part by twice the confusion where the
    // surfaces cross at the angle found.
    return shown_at(a, b, q, da, db, t, limits, NEARER * reach).crossing;
}

bool close_between(const Surface& a, const Surface& b, const MeetingPoint& q, Point3D p, const MarchLimits& limits) {
    const std::optional<double> gap = gap_across(a, b, q.at, 0, q.a, q.b, (p - q.a.point) * 0.5, limits);
    return !gap || std::abs(*gap) <= limits.confusion;
}

}  // namespace tavrilon
