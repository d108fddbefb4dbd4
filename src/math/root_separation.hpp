#pragma once
// The test that the four roots a quartic solver found are all its roots, each
// simple and far from its neighbours, by the signs of the polynomial between
// them.

#include <array>
#include <cmath>
#include <cstddef>

namespace tavrilon {

// How many times the tolerance's width two neighbours must be apart, and how
// far lead·(h - width)^4 must clear the evaluation noise.
inline constexpr double ROOTS_APART = 4.0;
inline constexpr double ROOT_NOISE_MARGIN = 256.0;

// Whether p changes sign, clear of its evaluation noise, across each of the
// ascending roots x: the four intervals between the points tested (the
// midpoints, and beyond each end root by its gap to the next) hold one real
// root each, and a quartic has no more. Neighbours are also far beyond the
// widths at which a solver would join them or take them for a double root:
// the tolerance ((unit + |mid|)·tol), and the distance the noise can move a
// root (|lead|·(h - width)^4 against the noise at their midpoint).
// value(y) is p at y, noise(y) a bound on its rounding there; lead is p's
// leading coefficient.
template <class Value, class Noise>
bool roots_clearly_apart(const std::array<double, 4>& x, double lead, double unit, double tol, Value&& value,
                         Noise&& noise) {
    const double size = std::fabs(lead);
    double sign = lead > 0.0 ? 1.0 : -1.0;
    const auto changes_sign = [&](double at) {
        const double bound = noise(at);
        const bool clear = value(at) * sign > bound;
        sign = -sign;
        return clear ? bound : -1.0;
    };
    if (changes_sign(x[0] - (x[1] - x[0])) < 0.0) return false;
    for (std::size_t i = 0; i < 3; ++i) {
        const double mid = (x[i] + x[i + 1]) * 0.5;
        const double bound = changes_sign(mid);
        if (bound < 0.0) return false;
        const double h = (x[i + 1] - x[i]) * 0.5;
        const double width = (unit + std::fabs(mid)) * tol;
        const double room = h - ROOTS_APART * width;
        if (!(room > 0.0 && size * ((room * room) * (room * room)) > ROOT_NOISE_MARGIN * bound)) return false;
    }
    return !(changes_sign(x[3] + (x[3] - x[2])) < 0.0);
}

}  // namespace tavrilon
