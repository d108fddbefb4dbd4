#pragma once
// The derivatives of a curve on each side of a parameter, as the minimum
// test takes them (one_sided_minimum.hpp).

#include <optional>

#include "intersect/numeric/curve_evaluator.hpp"
#include "math/newton_step.hpp"
#include "math/one_sided_minimum.hpp"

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

// The sides of t where the curve stands still there (CurveEvaluator::stands_still):
// each the derivatives where the curve starts to move on that side, none on
// a side past `bounds` (none: the domain of a periodic curve goes on) or where
// the curve never moves before them.
CurveSides still_sides(const CurveEvaluator& e, double t, const std::optional<Bounds1D>& bounds);

}  // namespace tavrilon
