#pragma once
// Factorization of the monic polynomial of a Scaled (degree <= 4) into real
// linear factors and monic quadratic factors, in the scaled variable. Quartics
// start from the resolvent cubic and are refined as two quadratics; an isolated
// real root is split off before its cluster is factored; roots of widely
// different magnitudes are separated along the Newton polygon and the small ones
// factored as a separately scaled quotient.

#include <cstdint>

#include "math/inline_list.hpp"
#include "math/scaled.hpp"

namespace tavrilon {

struct QuadraticFactor {
    double b;  // y^2 + b·y + c
    double c;
    friend bool operator==(const QuadraticFactor&, const QuadraticFactor&) = default;
};

struct Factors {
    InlineList<double, 4> linear;  // roots, each a factor (y - root)
    InlineList<QuadraticFactor, 2> quadratics;
};

// Callers pass depth 0; at depth 3 no magnitude split is attempted.
Factors factorize(const Scaled& scaled, std::int32_t depth);

}  // namespace tavrilon
