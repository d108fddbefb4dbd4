#include "math/quadratic_solution.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "values/fp.hpp"

namespace tavrilon {

namespace {

using K = QuadraticSolution::Kind;

// -c / b as the one root; an exactly zero b is degenerate whatever the
// confusion (a NaN or negative one admits nothing else), and a root beyond
// the double range is none.
QuadraticSolution linear(double b, double c, double confusion) noexcept {
    if (std::fabs(b) <= confusion || b == 0.0) return {K::Degenerate};
    const double root = -c / b;
    if (!is_finite(root)) return {K::None};
    return {K::One, root};
}

// The quadratic branch in a variable whose 1 is `unit` (the confusion is
// relative to |vertex| + unit).
QuadraticSolution quadratic(double a, double b, double c, double confusion, double unit) noexcept {
    const double two_a = 2.0 * std::fabs(a);
    const double vertex = -b / (2.0 * a);
    const double disc = b * b - 4.0 * a * c;
    const double half_gap = std::sqrt(std::fabs(disc)) / two_a;
    // Error of evaluating the discriminant, as a distance in s.
    const double noise = std::sqrt((4.0 * std::fabs(a * c) + b * b) * 0x1p-50) / two_a;
    if (noise + confusion * (std::fabs(vertex) + unit) >= half_gap) return {K::Touching, vertex};
    if (disc < 0.0) return {K::None};
    const double q = -(b + std::copysign(std::sqrt(disc), b)) / 2.0;
    const double r1 = q / a;
    double r2 = c / q;
    if (std::isnan(r2)) r2 = r1;
    if (r2 < r1) return {K::Two, r2, r1};
    return {K::Two, r1, r2};
}

// Magnitudes whose squares and products stay normal doubles.
bool moderate(double x) noexcept {
    const double m = std::fabs(x);
    return m == 0.0 || (m > 0x1p-480 && m < 0x1p480);
}

}  // namespace

QuadraticSolution QuadraticSolution::solve(double a, double b, double c, double linear_threshold,
                                           double confusion) noexcept {
    if (std::fabs(a) <= linear_threshold || a == 0.0) return linear(b, c, confusion);
    // A leading coefficient so small that the vertex leaves the double range:
    // the far root is out of range too, and the near one is the linear root.
    if (!is_finite(-b / (2.0 * a)) && is_finite(b) && is_finite(c)) return linear(b, c, confusion);
    if (moderate(a) && moderate(b) && moderate(c)) return quadratic(a, b, c, confusion, 1.0);
    if (!is_finite(a) || !is_finite(b) || !is_finite(c)) return quadratic(a, b, c, confusion, 1.0);
    // Squares or products that would overflow or underflow: the same equation
    // in s = 2^j·σ, with 2^j near the larger root magnitude (|b/a| or
    // √|c/a|), all divided by a power of two near the largest coefficient.
    // Both scalings are exact (but for a coefficient too small to matter that
    // underflows), so the roots are those of the equation itself.
    int j = 0;
    if (b != 0.0 || c != 0.0) {
        const int jb = b != 0.0 ? std::ilogb(b) - std::ilogb(a) : std::numeric_limits<int>::min();
        const int jc = c != 0.0 ? (std::ilogb(c) - std::ilogb(a)) / 2 : std::numeric_limits<int>::min();
        j = jb > jc ? jb : jc;
    }
    // The exponents are combined first, so that no intermediate overflows.
    const int ka = std::ilogb(a) + 2 * j;
    const int kb = b != 0.0 ? std::ilogb(b) + j : ka;
    const int kc = c != 0.0 ? std::ilogb(c) : ka;
    const int k = std::max(ka, std::max(kb, kc));
    const double a1 = std::ldexp(a, 2 * j - k);
    const double b1 = std::ldexp(b, j - k);
    const double c1 = std::ldexp(c, -k);
    QuadraticSolution s = quadratic(a1, b1, c1, confusion, std::ldexp(1.0, -j));
    s.first = std::ldexp(s.first, j);
    s.second = std::ldexp(s.second, j);
    return s;
}

}  // namespace tavrilon
