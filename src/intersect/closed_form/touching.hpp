#pragma once
// The geometric half of the tangency rule for quadratics: two roots, or none,
// become one touching root at the vertex when the vertex point lies on the
// other shape.

#include <concepts>

#include "math/quadratic_solution.hpp"
#include "values/fp.hpp"

namespace tavrilon {

template <class Accept>
    requires std::predicate<Accept&, double>
QuadraticSolution touching_at(const QuadraticSolution& solution, double vertex, Accept&& accept) {
    using K = QuadraticSolution::Kind;
    if ((solution.kind == K::Two || solution.kind == K::None) && is_finite(vertex) && accept(vertex)) {
        return {K::Touching, vertex};
    }
    return solution;
}

}  // namespace tavrilon
