#pragma once
// LanePair: two doubles side by side for the hot loops of surface evaluation
// and patch bounds. Every operation acts on each lane exactly as the scalar
// operation would (IEEE arithmetic per lane, comparisons per lane), so code
// that pairs two independent scalar computations gives their results bit for
// bit.

#include "platform.hpp"

namespace tavrilon {

using LanePair = platform::F64x2;

// Per lane: x if x < y, else y (so y when either is NaN).
inline LanePair lane_min(LanePair x, LanePair y) noexcept { return platform::select(x < y, x, y); }
// Per lane: x if x > y, else y.
inline LanePair lane_max(LanePair x, LanePair y) noexcept { return platform::select(x > y, x, y); }

}  // namespace tavrilon
