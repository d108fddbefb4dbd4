#include "math/quadratic_solution.hpp"

#include <cmath>

namespace tavrilon {

QuadraticSolution QuadraticSolution::solve(double a, double b, double c, double linear_threshold,
                                           double confusion) noexcept {
    using K = Kind;
    if (std::fabs(a) <= linear_threshold) {
        if (std::fabs(b) <= confusion) return {K::Degenerate};
        return {K::One, -c / b};
    }
    const double two_a = 2.0 * std::fabs(a);
    const double vertex = -b / (2.0 * a);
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
