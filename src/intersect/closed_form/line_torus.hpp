#pragma once
// A straight line with a torus: the real roots of a quartic in the line
// parameter, each confirmed on the torus.

#include <array>

#include "curves/analytic/line.hpp"
#include "intersect/closed_form/curve_results.hpp"
#include "surfaces/analytic/torus.hpp"
#include "values/tolerance.hpp"

namespace tavrilon {

LineTorusIntersection intersect(const Line3D& line, const Torus& torus, const Tolerance& tol);

// The quartic whose roots τ place the line's meetings with the torus at
// t0 + τ, t0 being the line point closest to the centre; coefficients lowest
// degree first.
struct LineTorusQuartic {
    double t0 = 0.0;
    std::array<double, 5> coefficients{};
};
LineTorusQuartic line_torus_quartic(const Line3D& line, const Torus& torus) noexcept;

}  // namespace tavrilon
