#pragma once
// Whether two local minima of a distance found apart are one minimum: far
// from the origin the distance is resolved only to the rounding of the
// coordinates, and a search stops anywhere in the flat bottom where it
// changes by no more than that. Two such points whose distances agree within
// the rounding, and between which the distance nowhere rises by more, are one
// minimum; a real second minimum has a rise between.

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrilon {

// The half-width of the flat bottom around a minimum (or top around a
// maximum) at distance d where the distance changes by no more than
// `rounding`: √(2·rounding·d), where the surface or curve is no more curved
// than a plane or a line (a point's distance to a plane rises by s²/(2d)
// over a stretch s).
inline double flat_stretch(double rounding, double d) noexcept { return std::sqrt(2.0 * rounding * d); }

// `rounding`: what doubles resolve of the distances (rounding_of in
// stationary_slack.hpp, at the coordinates' magnitude); `between(f)`: the
// distance at the share f of the way from the first minimum to the second.
template <class Between>
bool one_flat_bottom(double first, double second, double rounding, Between&& between) {
    if (!(std::abs(first - second) <= rounding)) return false;
    const double top = std::max(first, second) + rounding;
    for (const double f : std::array{0.5, 0.25, 0.75}) {
        if (!(between(f) <= top)) return false;
    }
    return true;
}

}  // namespace tavrilon
