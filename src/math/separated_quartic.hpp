#pragma once
// A short path for a quartic whose four roots are real, simple and far apart
// compared with the root tolerance and the evaluation noise, as when a line
// crosses a torus's tube twice. The roots come from Ferrari's resolvent
// cubic and a few plain Newton steps on the scaled polynomial, instead of
// the refined factorization of Scaled::solve; Scaled::finish then polishes
// them on the compensated value as it polishes the general solver's roots.
// Every other quartic (a zero end coefficient, a complex pair, roots close
// enough that the tolerance or the noise could join them, a start that does
// not settle) is refused and left to Scaled::solve.

#include <optional>
#include <span>

#include "math/scaled.hpp"

namespace tavrilon {

// Coefficients lowest degree first; tol as Scaled::solve takes it. When it
// answers, the four roots are in ascending order and there are no near
// misses.
std::optional<SolvedPolynomial> solve_separated_quartic(std::span<const double, 5> coefficients, double tol);

}  // namespace tavrilon
