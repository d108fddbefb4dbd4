#pragma once
// The smooth stretches of the parameters' ranges that a walk keeps to: where
// a step leaves one (over a crease, a domain bound or a pole), and the way
// on from a point on a crease.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "intersect/marching/walk_points.hpp"
#include "values/fp.hpp"

namespace tavrilon {

// A step whose parameter passes a bound by less than this share of the step
// (in length on the surface) runs along the bound.
inline constexpr double ALONG_BOUND = 0x1p-30;
// Newton's method meets the curve to this share of its tolerance.
inline constexpr double MEETING_SHARE = 0.1;
// Derivatives on one side of a crease are taken this share of the stretch
// away from it.
inline constexpr double ONE_SIDED = 1e-9;

// The smooth stretch of each parameter's range that a walk is in: between
// the creases (or domain ends) around it.
using Regions = std::array<std::pair<double, double>, 4>;

// The stretch of parameter k holding `value`; on a crease, the one on the
// side `upward` says.
inline std::pair<double, double> region_of(const MarchLimits& limits, std::size_t k, double value, bool upward) {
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
inline const Vector3D& partial_of(std::size_t k, const SurfaceD1& da, const SurfaceD1& db) noexcept {
    return k == 0 ? da.su : (k == 1 ? da.sv : (k == 2 ? db.su : db.sv));
}

// The rates of (u_a, v_a, u_b, v_b) along the unit tangent t.
inline std::array<double, 4> rates(const SurfaceD1& da, const SurfaceD1& db, Vector3D t) noexcept {
    const auto ra = tangent_increment(da, t);
    const auto rb = tangent_increment(db, t);
    return {ra[0], ra[1], rb[0], rb[1]};
}

// Whether parameter k at x lies beyond `bound` by more than rounding next to
// a step of length h (derivatives da, db near x), or in the coordinates
// there: a curve running along the bound (a knot line, a shared edge)
// strays over it by no more.
inline bool passes(const MarchLimits& limits, std::size_t k, double x, double bound, const SurfaceD1& da,
                   const SurfaceD1& db, double h) noexcept {
    const double rounding = max_ignoring_nan(ALONG_BOUND * h, limits.resolution);
    return !(std::abs(x - bound) * magnitude(partial_of(k, da, db)) <= rounding);
}

// The parameter that leaves its smooth stretch first on the way from q to p,
// with its exit value, and whether that is a crease inside the domain; one
// beyond its bound by no more than rounding next to a step of length h
// (derivatives da, db near p) does not. From p to p: whether p lies outside.
struct Exit {
    std::size_t index;
    double value;
    bool crease;
};

inline std::optional<Exit> first_exit(const MarchLimits& limits, const Regions& regions, const ParamQuad& q,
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
inline std::optional<Exit> held_at_bound(const MarchLimits& limits, const ParamQuad& at, Vector3D gap,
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

// Whether an exit is over a domain edge that is a single point.
inline bool collapses(const MarchLimits& limits, const Exit& exit) noexcept {
    if (exit.crease) return false;
    return limits.collapsed[exit.index][exit.value == limits.domain[exit.index].second ? 1 : 0];
}

// Whether every non-periodic parameter of x but `skip` lies in its stretch,
// or beyond its bound by no more than the confusion on the surface: where
// creases of both surfaces meet in one line, a point on one lies on the
// other too.
inline bool inside_but_crease(const MarchLimits& limits, const Regions& regions, const ParamQuad& x, std::size_t skip,
                              const SurfaceD1& da, const SurfaceD1& db) noexcept {
    for (std::size_t k = 0; k < 4; ++k) {
        if (k == skip || limits.period[k] > 0.0) continue;
        const double beyond = max_ignoring_nan(regions[k].first - x[k], x[k] - regions[k].second);
        if (!(beyond > 0.0)) continue;
        if (!(beyond * magnitude(partial_of(k, da, db)) <= limits.confusion)) return false;
    }
    return true;
}

// The first parameter of p that lies on a crease which the curve crosses
// there (derivatives da, db at p), if any. A curve along a knot line, which
// a step moves off it by no more than rounding, runs on along it without a
// corner.
inline std::optional<std::size_t> crossed_crease(const MarchLimits& limits, const TracedPoint& p, const SurfaceD1& da,
                                                 const SurfaceD1& db) noexcept {
    const std::array<double, 4> rate = rates(da, db, p.tangent);
    const double h = limits.longest_step_at(p.at);
    for (std::size_t k = 0; k < 4; ++k) {
        if (!passes(limits, k, p.at[k] + rate[k] * h, p.at[k], da, db, h)) continue;
        for (const double c : limits.creases[k]) {
            if (p.at[k] == c) return k;
        }
    }
    return std::nullopt;
}

// Both surfaces' first derivatives at x with parameter k moved off a crease
// to the side `upward` says, by a sliver of the stretch there; the other
// parameters kept inside the stretches `within`, if given.
inline std::pair<SurfaceD1, SurfaceD1> one_sided(const WalkPair& pair, const ParamQuad& x, std::size_t k, bool upward,
                                                 const Regions* within = nullptr) {
    const auto [lo, hi] = region_of(pair.limits, k, x[k], upward);
    ParamQuad y = x;
    y[k] += (upward ? 1.0 : -1.0) * ONE_SIDED * (hi - lo);
    // The other parameters on the side of their own creases that the walk
    // is in: where creases of both surfaces meet in one line the point
    // lies on both.
    for (std::size_t j = 0; within != nullptr && j < 4; ++j) {
        if (j == k || pair.limits.period[j] > 0.0) continue;
        const auto [from, to] = (*within)[j];
        const double inset = ONE_SIDED * (to - from);
        y[j] = std::clamp(y[j], from + inset, to - inset);
    }
    return {pair.a.eval_d1(y[0], y[1]), pair.b.eval_d1(y[2], y[3])};
}

// A point a walk sets off from, with both surfaces' derivatives there.
struct Departure {
    TracedPoint point;
    SurfaceD1 da;
    SurfaceD1 db;
};

// The way on from a point on a crease of parameter k into the stretch on the
// side `upward` says, a corner: the tangent there turned so that k moves on
// (`onward`: into the stretch beyond), or else along the arrival (back into
// the stretch it came from).
inline std::optional<Departure> crease_way(const WalkPair& pair, const TracedPoint& on, std::size_t k, bool upward,
                                           bool onward, const Regions* within = nullptr) {
    const auto [da, db] = one_sided(pair, on.at, k, upward, within);
    const std::optional<CurveDirection> t = curve_direction(da, db, pair.limits.angular);
    if (!t) return std::nullopt;
    Vector3D out = dot(t->tangent, on.tangent) < 0.0 ? -t->tangent : t->tangent;
    if (onward) {
        const double moves = tangent_increment(k < 2 ? da : db, t->tangent)[k % 2];
        if (!(moves != 0.0)) return std::nullopt;
        out = (moves > 0.0) == upward ? t->tangent : -t->tangent;
    }
    return Departure{traced_point(on.point, on.point - on.gap, on.at, out, t, true, true), da, db};
}

// The start as a walk along `at` that set off with `sign` and has come
// round reaches it: a seed on a crease is a corner, reached along the
// tangent of the stretch the walk is in.
inline TracedPoint homecoming(const WalkPair& pair, const TracedPoint& start, double sign, const TracedPoint& at,
                              const Regions& regions) {
    TracedPoint home = start;
    home.tangent = start.tangent * sign;
    home.node = true;
    const std::optional<std::size_t> k = crossed_crease(pair.limits, home, pair.a.eval_d1(start.at[0], start.at[1]),
                                                        pair.b.eval_d1(start.at[2], start.at[3]));
    if (!k) return home;
    const auto [da, db] = one_sided(pair, start.at, *k, regions[*k].first == start.at[*k]);
    if (const std::optional<CurveDirection> t = curve_direction(da, db, pair.limits.angular)) {
        home.tangent = dot(t->tangent, at.tangent) < 0.0 ? -t->tangent : t->tangent;
    }
    return home;
}

}  // namespace tavrilon
