/*
 * Asks the evaluator for the derivatives leaving t downwards, then upwards, and flags each side it
 * finds.
 */
#include "intersect/numeric/curve_sides.hpp"

namespace tavrilon {

CurveSides still_sides(const CurveEvaluator& e, double t, const std::optional<Bounds1D>& bounds) {
    // smooth stays false, so view() passes the sides separately, null for one not found.
    CurveSides out{{}, {}, false, false, false};
    if (!(bounds && t <= bounds->lo)) {
        if (const std::optional<SideDerivatives> below = e.leaving(t, -1.0, bounds)) {
            out.below = *below;
            out.has_below = true;
        }
    }
    // Equality counts as past the end: t == hi leaves above unset.
    if (!(bounds && t >= bounds->hi)) {
        if (const std::optional<SideDerivatives> above = e.leaving(t, 1.0, bounds)) {
            out.above = *above;
            out.has_above = true;
        }
    }
    return out;
}

}  // namespace tavrilon
