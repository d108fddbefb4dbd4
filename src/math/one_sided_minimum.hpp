#pragma once
// Whether a point of two curves (or of a curve against a fixed point) is a
// local minimum of the distance between them, from the curves' derivatives on
// each side of each parameter: one test for points inside the curves, at
// their ends, at corners (where the one-sided derivatives differ) and at
// knots.
//
// On each side of a parameter the distance rises, stays flat or falls
// (stationary_slack.hpp: it falls beyond the margin, rises beyond what
// doubles and the search resolve of its slope); a falling side is no minimum.
// At a smooth point the slope is one both ways: flat within the margin, else
// falling on one side. Where
// every side rises (an end or a corner the distance leaves at a slope) the
// first order decides. Where a side is flat the second order decides: for
// each pairing of a side of one parameter with a side of the other, the
// Hessian of ½|a(s) − b(t)|² in unit-speed parameters, restricted to the
// parameters whose side is flat, may not be negative beyond a small slack
// (an end or a corner with zero slope can be a saddle or a maximum). A
// quadratic form is even, so it is as positive over the half-plane of a side
// as over the whole plane: each pairing is tested whole.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "math/stationary_slack.hpp"
#include "values/platform.hpp"
#include "values/vector.hpp"

namespace tavrilon {

// The second-order test's slack and the least eigenvalue of an isolated
// minimum, relative to the size of the unit-speed Hessian.
inline constexpr double SECOND_ORDER_SLACK = 1e-6;
inline constexpr double ISOLATION = 1e-6;

// A curve's first and second derivatives on one side of a parameter, with
// the length of the first.
struct SideDerivatives {
    Vector3D first;
    Vector3D second;
    double speed = 0.0;
};

inline SideDerivatives side_derivatives(Vector3D first, Vector3D second) noexcept {
    return {first, second, magnitude(first)};
}

// The sides of one parameter: the derivatives below it (none at a lower end)
// and above it (none at an upper end), held by the caller. At a smooth point
// one set serves both sides (`smooth`). A fixed point has no side at all.
struct ParamSides {
    const SideDerivatives* below = nullptr;
    const SideDerivatives* above = nullptr;
    bool smooth = false;

    // A smooth point with the sides the domain leaves it: both inside it,
    // one at an end.
    static ParamSides smooth_at(const SideDerivatives& d, bool has_below, bool has_above) noexcept {
        return {has_below ? &d : nullptr, has_above ? &d : nullptr, has_below && has_above};
    }
    // A point with its own derivatives on each side (a corner or a knot; none
    // on a side past an end).
    static ParamSides two_sided(const SideDerivatives* below, const SideDerivatives* above) noexcept {
        return {below, above, false};
    }
    static ParamSides fixed() noexcept { return {}; }
};

// What the test tells: whether no side falls (the first order), whether the
// point is a minimum (the second order too), and whether it is an isolated
// one (the Hessian clearly positive wherever a side is flat).
struct SideVerdict {
    bool first_order;
    bool minimum;
    bool isolated;
};

namespace detail {

// One side of a parameter as the second order sees it: its derivatives
// (none for a fixed point), whether the distance falls along it (beyond the
// margin) or is flat (within the resolution), and its rate (of ½|D|² moving
// into the side, per unit of parameter) with the direction into it (−1
// below, +1 above).
struct SideSlope {
    const SideDerivatives* at;
    bool falls;
    bool flat;
    double rate;
    double into;
    bool smooth = false;
};

// One side of a parameter of the curve with `sign` (+1 for the first curve,
// along which the distance changes as a′·D; −1 for the second, as −b′·D).
TAVRILON_FORCE_INLINE SideSlope side_slope(const SideDerivatives& s, double into, double sign, Vector3D d,
                                           const SlopeSlack& slack) noexcept {
    const double rate = into * sign * dot(s.first, d);
    return {&s, !(rate >= -slack.margin * s.speed), rate <= slack.resolution * s.speed, rate, into};
}

// A smooth point's one slope both ways: flat within the margin, else the
// distance falls on one side.
TAVRILON_FORCE_INLINE SideSlope smooth_slope(const SideDerivatives& s, double sign, Vector3D d,
                                             const SlopeSlack& slack) noexcept {
    const double rate = sign * dot(s.first, d);
    return {&s, !(std::abs(rate) <= slack.margin * s.speed), true, rate, 1.0, true};
}

// The sides of one parameter, at most two (a fixed point: one without
// derivatives); false when one falls.
TAVRILON_FORCE_INLINE bool side_slopes(const ParamSides& p, Vector3D d, double sign, const SlopeSlack& slack,
                                       SideSlope* out, std::size_t& count) noexcept {
    count = 0;
    if (p.below == nullptr && p.above == nullptr) {
        out[count++] = {nullptr, false, false, 0.0, 0.0};
        return true;
    }
    if (p.smooth) {
        out[count++] = smooth_slope(*p.above, sign, d, slack);
        return !out[0].falls;
    }
    if (p.below != nullptr) out[count++] = side_slope(*p.below, -1.0, sign, d, slack);
    if (p.above != nullptr) out[count++] = side_slope(*p.above, 1.0, sign, d, slack);
    for (std::size_t i = 0; i < count; ++i) {
        if (out[i].falls) return false;
    }
    return true;
}

// The rate of a rising side c (of the curve with `sign`) along the valley of
// a flat side o of the other curve (`other_sign`): where o's slope is not
// quite zero, its point lies off the valley's bottom by what that slope
// allows, and a Newton step along o to the bottom changes c's slope by the
// coupling (the slope of the distance along the valley is the one at its
// bottom). As it is where the distance is not convex along o.
TAVRILON_FORCE_INLINE double valley_rate(const SideSlope& c, const SideSlope& o, double other_sign,
                                         Vector3D d) noexcept {
    const double along = squared_magnitude(o.at->first) + other_sign * dot(o.at->second, d);
    if (!(along > 0.0)) return c.rate;
    return c.rate + c.into * dot(c.at->first, o.at->first) * (other_sign * dot(o.at->first, d)) / along;
}

// One parameter of a pairing as the valley test sees it: the slope of
// ½|D|² per unit speed as the parameter grows, the way into its side (0: a
// smooth point, both ways) and the slope along a flat valley beyond which
// the distance falls there (SlopeSlack::valley).
struct ValleySide {
    double slope = 0.0;
    double into = 0.0;
    double valley = INFINITY;
};

// Whether the distance falls along a flat valley: along the least direction
// (u, v) of the unit-speed Hessian, taken into the sides, the slope falls
// beyond what each parameter's share of it resolves.
TAVRILON_FORCE_INLINE bool falls_along(double u, double v, const ValleySide& a, const ValleySide& b) noexcept {
    const double along = a.slope * u + b.slope * v;
    const double slack = std::abs(u) * a.valley + std::abs(v) * b.valley;
    const auto into = [](double w, const ValleySide& s) { return s.into == 0.0 || s.into * w >= 0.0; };
    return (into(u, a) && into(v, b) && along < -slack) || (into(-u, a) && into(-v, b) && -along < -slack);
}

// The second order of one pairing of sides (nullptr: a fixed point, which
// counts as a unit side that does not couple), restricted to the flat ones;
// where it is not clearly positive, the slopes along its least direction
// (falls_along) decide too.
TAVRILON_FORCE_INLINE SideVerdict pairing(const SideDerivatives* a, bool flat_a, const SideDerivatives* b, bool flat_b,
                                          Vector3D d, const ValleySide& va = {}, const ValleySide& vb = {}) noexcept {
    double hss = 1.0;
    double htt = 1.0;
    double x = 0.0;
    const double ua = a != nullptr && a->speed > 0.0 ? 1.0 / a->speed : 1.0;
    const double ub = b != nullptr && b->speed > 0.0 ? 1.0 / b->speed : 1.0;
    if (a != nullptr) hss = (squared_magnitude(a->first) + dot(a->second, d)) * ua * ua;
    if (b != nullptr) htt = (squared_magnitude(b->first) - dot(b->second, d)) * ub * ub;
    if (a != nullptr && b != nullptr) x = dot(a->first, b->first) * ua * ub;
    const double size = (std::abs(hss) + std::abs(htt)) + 2.0 * std::abs(x);
    const double slack = SECOND_ORDER_SLACK * size;
    if (flat_a && flat_b) {
        const double half_gap = (hss - htt) / 2.0;
        const double low = (hss + htt) / 2.0 - std::sqrt(x * x + half_gap * half_gap);
        const bool isolated = low > ISOLATION * size;
        if (!(low >= -slack)) return {true, false, false};
        if (isolated) return {true, true, true};
        // The least eigenvector, from the row of the larger diagonal gap.
        double u = x;
        double v = low - hss;
        if (std::abs(low - htt) > std::abs(v)) {
            u = low - htt;
            v = x;
        }
        const double n = std::hypot(u, v);
        if (n > 0.0 && falls_along(u / n, v / n, va, vb)) return {true, false, false};
        return {true, true, false};
    }
    const double h = flat_a ? hss : htt;
    const bool isolated = h > ISOLATION * ((std::abs(hss) + std::abs(htt)) + std::abs(x));
    if (!(h >= -slack)) return {true, false, false};
    if (!isolated && (flat_a ? falls_along(1.0, 0.0, va, vb) : falls_along(0.0, 1.0, va, vb))) {
        return {true, false, false};
    }
    return {true, true, isolated};
}

// A side's part in the valley test: its slope per unit speed as the
// parameter grows (its rate is into the side).
TAVRILON_FORCE_INLINE ValleySide valley_side(const SideSlope& s, const SlopeSlack& slack) noexcept {
    if (s.at == nullptr || !(s.at->speed > 0.0)) return {};
    return {s.rate * s.into / s.at->speed, s.smooth ? 0.0 : s.into, slack.valley};
}

}  // namespace detail

// The test at a point inside smooth stretches of both curves a and b (what
// one_sided_minimum below does there, kept apart for the searches' inner
// loops): each slope flat within its margin, then the Hessian decides, and
// along a flat valley the slopes (SlopeSlack::valley).
TAVRILON_FORCE_INLINE SideVerdict smooth_minimum(const SideDerivatives& a, const SideDerivatives& b, Vector3D d,
                                                 const SlopeSlack& slack_a, const SlopeSlack& slack_b,
                                                 bool second_order = true) noexcept {
    const double ga = dot(a.first, d);
    const double gb = -dot(b.first, d);
    if (!(std::abs(ga) <= slack_a.margin * a.speed) || !(std::abs(gb) <= slack_b.margin * b.speed)) {
        return {false, false, false};
    }
    if (!second_order) return {true, true, true};
    const auto per_speed = [](double g, const SideDerivatives& s) { return s.speed > 0.0 ? g / s.speed : 0.0; };
    return detail::pairing(&a, true, &b, true, d, {per_speed(ga, a), 0.0, slack_a.valley},
                           {per_speed(gb, b), 0.0, slack_b.valley});
}

// The test at a point of curves a and b with D = a(s) − b(t) = d: along s the
// distance changes as a′·D, along t as −b′·D, each slope judged with its
// parameter's slacks; without `second_order` a flat side passes as it is.
TAVRILON_FORCE_INLINE SideVerdict one_sided_minimum(const ParamSides& a, const ParamSides& b, Vector3D d,
                                                    const SlopeSlack& slack_a, const SlopeSlack& slack_b,
                                                    bool second_order = true) noexcept {
    if (a.smooth && b.smooth) {
        return smooth_minimum(*a.above, *b.above, d, slack_a, slack_b, second_order);
    }
    detail::SideSlope sa[2];
    detail::SideSlope sb[2];
    std::size_t na = 0;
    std::size_t nb = 0;
    if (!detail::side_slopes(a, d, 1.0, slack_a, sa, na) || !detail::side_slopes(b, d, -1.0, slack_b, sb, nb)) {
        return {false, false, false};
    }
    if (!second_order) return {true, true, true};
    // A rising side paired with a flat one rises along the valley of the
    // flat one, or is flat too (or falls, and there is no minimum).
    const auto rises = [&](const detail::SideSlope& c, const SlopeSlack& slack, const detail::SideSlope& o,
                           double other_sign, bool& flat) {
        if (c.flat || !o.flat || c.at == nullptr || o.at == nullptr) return true;
        const double rate = detail::valley_rate(c, o, other_sign, d);
        flat = rate <= slack.resolution * c.at->speed;
        return rate >= -slack.margin * c.at->speed;
    };
    bool isolated = true;
    for (std::size_t i = 0; i < na; ++i) {
        for (std::size_t j = 0; j < nb; ++j) {
            bool fa = sa[i].flat;
            bool fb = sb[j].flat;
            if (!rises(sa[i], slack_a, sb[j], -1.0, fa) || !rises(sb[j], slack_b, sa[i], 1.0, fb)) {
                return {true, false, false};
            }
            if (!fa && !fb) continue;
            const SideVerdict v = detail::pairing(sa[i].at, fa, sb[j].at, fb, d, detail::valley_side(sa[i], slack_a),
                                                  detail::valley_side(sb[j], slack_b));
            if (!v.minimum) return {true, false, false};
            isolated = isolated && v.isolated;
        }
    }
    return {true, true, isolated};
}

// Whether the distance is clearly convex at a point inside both curves,
// whatever its slopes: the Hessian's least eigenvalue above the isolation
// floor.
TAVRILON_FORCE_INLINE bool clearly_convex(const SideDerivatives& a, const SideDerivatives& b, Vector3D d) noexcept {
    return detail::pairing(&a, true, &b, true, d).isolated;
}

}  // namespace tavrilon
