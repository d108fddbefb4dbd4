#include "math/quadratic_solution.hpp"

#include <cmath>

#include "fp.hpp"

namespace tavrilon {

namespace {

// -c / b as the one root; an exactly zero b is degenerate whatever the
// confusion (a NaN or negative one admits nothing else), and a root beyond
// the double range is none.
QuadraticSolution linear(double b, double c, double confusion) noexcept {
    using K = QuadraticSolution::Kind;
    if (std::fabs(b) <= confusion || b == 0.0) return {K::Degenerate};
    const double root = -c / b;
    if (!is_finite(root)) return {K::None};
    return {K::One, root};
}

}  // namespace

QuadraticSolution QuadraticSolution::solve(double a, double b, double c, double linear_threshold,
                                           double confusion) noexcept {
    using K = Kind;
    if (std::fabs(a) <= linear_threshold || a == 0.0) return linear(b, c, confusion);
    const double two_a = 2.0 * std::fabs(a);
    const double vertex = -b / (2.0 * a);
    // A leading coefficient so small that the vertex leaves the double range:
    // the far root is out of range too, and the near one is the linear root.
    if (!is_finite(vertex) && is_finite(b) && is_finite(c)) return linear(b, c, confusion);
    const double disc = b * b - 4.0 * a * c;
    const double half_gap = std::sqrt(std::fabs(disc)) / two_a;
    // Error of evaluating the discriminant, as a distance in s.
    const double noise = std::sqrt((4.0 * std::fabs(a * c) + b * b) * 0x1p-50) / two_a;
    if (noise + confusion * (std::fabs(vertex) + 1.0) >= half_gap) return {K::Touching, vertex};
    if (disc < 0.0) return {K::None};
    const double q = -(b + std::copysign(std::sqrt(disc), b)) / 2.0;
    const double r1 = q / a;
    double r2 = c / q;
    if (std::isnan(r2)) r2 = r1;
    if (r2 < r1) return {K::Two, r2, r1};
    return {K::Two, r1, r2};
}

}  // namespace tavrilon
