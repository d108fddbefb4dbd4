#pragma once
// Factorization of the monic polynomial of a Scaled (degree <= 4) into real
// linear factors and monic quadratic factors, in the scaled variable. Quartics
// start from the resolvent cubic and are refined as two quadratics; an isolated
// real root is split off before its cluster is factored; roots of widely
// different magnitudes are separated along the Newton polygon and the small ones
// factored as a separately scaled quotient.

#include <array>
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

// The monic quartic of a Scaled (degree 4) as two monic quadratics
// y^2 + b1 y + c1 and y^2 + b2 y + c2, unrefined, from the largest root of
// Ferrari's resolvent cubic; when that root is too small to say much, the
// split of the nearly biquadratic depressed quartic.
struct FerrariSplit {
    std::array<double, 4> quadratics;  // b1, c1, b2, c2
    bool nearly_biquadratic;
};
FerrariSplit ferrari_split(const Scaled& scaled) noexcept;

// Callers pass depth 0; at depth 3 no magnitude split is attempted.
Factors factorize(const Scaled& scaled, std::int32_t depth);

}  // namespace tavrilon
