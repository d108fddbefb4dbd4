#pragma once
// The other leg of a right triangle, √(hyp² − side²), without overflow or
// underflow of the squares.

#include <cmath>

namespace tavrilon {

// 0 when |side| ≥ |hyp|; NaN when either is NaN. Where both squares are
// ordinary doubles it is the plain formula, so ordinary results keep their
// bits; elsewhere the same formula in units of a power of two near |hyp|,
// which scale exactly.
inline double leg(double hyp, double side) noexcept {
    const double hh = hyp * hyp;
    const double ss = side * side;
    if (hh > 0x1p-960 && hh < 0x1p1020 && ss < 0x1p1020) {
        const double sq = hh - ss;
        return sq > 0.0 ? std::sqrt(sq) : (sq == sq ? 0.0 : sq);
    }
    const double a = std::fabs(hyp);
    const double b = std::fabs(side);
    if (a != a || b != b) return a + b;
    if (b >= a) return 0.0;
    const int k = std::ilogb(a);
    const double as = std::ldexp(a, -k);
    const double bs = std::ldexp(b, -k);
    return std::ldexp(std::sqrt(as * as - bs * bs), k);
}

}  // namespace tavrilon
