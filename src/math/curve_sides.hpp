#pragma once
// The sides of a curve parameter as the minimum test takes them
// (one_sided_minimum.hpp), built in one place for every search that judges a
// minimum: none past an end, the derivatives of each piece at a break of the
// pieces (a corner has two tangents there, and a smooth knot two second
// derivatives), and where the curve stands still, those where it starts to
// move on each side (leaving_side.hpp). Elsewhere one set serves both sides.
//
// A curve is asked (`Curve`, e.g. the intersection layer's CurveEvaluator or
// a B-spline's spans):
//   bool at_break(double x): whether x is a break with a piece on each side
//     (a knot inside the domain, a periodic curve's seam);
//   bool stands_still(double speed): whether the curve stands still at the
//     parameter evaluated last, moving at `speed` there;
//   std::optional<SideDerivatives> leaving(double x, double into,
//     const std::optional<Bounds1D>& bounds): the derivatives with which it
//     leaves x along `into` (−1 below, +1 above) from the piece on that side,
//     where it starts to move within `bounds`; nothing where it never does.

#include <optional>

#include "math/newton_step.hpp"
#include "math/one_sided_minimum.hpp"
#include "values/platform.hpp"

namespace tavrilon {

// The derivatives from below (none at the lower end of the domain) and from
// above (none at the upper end); at a smooth point one set serves both.
struct CurveSides {
    SideDerivatives below;
    SideDerivatives above;
    bool has_below;
    bool has_above;
    bool smooth;

    ParamSides view() const noexcept {
        if (smooth) return ParamSides::smooth_at(above, true, true);
        return ParamSides::two_sided(has_below ? &below : nullptr, has_above ? &above : nullptr);
    }
};

// The sides of x within `bounds` (none: the curve's domain, or it goes on
// across a periodic seam) each from its own piece of the curve c, where the
// curve starts to move on that side.
template <class Curve>
CurveSides sides_apart(const Curve& c, double x, const std::optional<Bounds1D>& bounds) {
    CurveSides out{{}, {}, false, false, false};
    if (!(bounds && x <= bounds->lo)) {
        if (const std::optional<SideDerivatives> below = c.leaving(x, -1.0, bounds)) {
            out.below = *below;
            out.has_below = true;
        }
    }
    if (!(bounds && x >= bounds->hi)) {
        if (const std::optional<SideDerivatives> above = c.leaving(x, 1.0, bounds)) {
            out.above = *above;
            out.has_above = true;
        }
    }
    return out;
}

// The sides of x within `bounds` on the curve c, whose derivatives at x as
// its evaluation gives them (from the piece that starts at x) are `at`, x
// evaluated last on c: at a break or where the curve stands still, each side
// apart (sides_apart); elsewhere `at` serves both sides, none past an end.
template <class Curve>
TAVRILON_FORCE_INLINE CurveSides curve_sides(const Curve& c, double x, const std::optional<Bounds1D>& bounds,
                                             const SideDerivatives& at) {
    if (c.stands_still(at.speed) || c.at_break(x)) return sides_apart(c, x, bounds);
    const bool below = !(bounds && x <= bounds->lo);
    const bool above = !(bounds && x >= bounds->hi);
    return {at, at, below, above, below && above};
}

}  // namespace tavrilon
