#include "reference_roots.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrilon::reference {

namespace {

Complex evaluate(std::span<const long double> a, Complex z) {
    Complex acc = a.back();
    for (std::size_t i = a.size() - 1; i-- > 0;) acc = acc * z + a[i];
    return acc;
}

}  // namespace

std::vector<Complex> polynomial_roots(std::span<const double> coefficients) {
    std::size_t hi = coefficients.size();
    while (hi > 0 && coefficients[hi - 1] == 0.0) --hi;
    std::size_t lo = 0;
    while (lo < hi && coefficients[lo] == 0.0) ++lo;
    if (hi == 0 || hi - 1 == 0) return {};
    std::vector<Complex> roots(lo, Complex(0));
    const std::size_t n = hi - 1 - lo;
    if (n == 0) return roots;
    // Monic, so that the iteration's product of differences fits.
    std::vector<long double> a;
    for (std::size_t i = lo; i < hi; ++i) {
        a.push_back(static_cast<long double>(coefficients[i]) / static_cast<long double>(coefficients[hi - 1]));
    }
    // Starting points on the circles the Newton polygon gives (the upper
    // hull of log|a_i|): an edge from i to j holds j - i roots of magnitude
    // near |a_i / a_j|^(1/(j - i)), so roots of very different sizes start
    // near their own.
    std::vector<long double> logs;
    for (long double v : a)
        logs.push_back(v == 0.0L ? -std::numeric_limits<long double>::infinity() : std::log2(std::fabs(v)));
    std::vector<Complex> z;
    const long double turn = 6.283185307179586L / static_cast<long double>(n);
    for (std::size_t i = 0; i < n;) {
        // The hull edge from i: the steepest fall to a later point.
        std::size_t j = i + 1;
        long double slope = -std::numeric_limits<long double>::infinity();
        for (std::size_t k = i + 1; k <= n; ++k) {
            const long double s = (logs[k] - logs[i]) / static_cast<long double>(k - i);
            if (s >= slope) {
                slope = s;
                j = k;
            }
        }
        const long double radius = std::isfinite(slope) ? std::exp2(-slope) : 1.0L;
        for (std::size_t k = i; k < j; ++k) z.push_back(std::polar(radius, 0.4L + turn * static_cast<long double>(k)));
        i = j;
    }
    // Quadratic convergence to simple roots; about a constant factor a step
    // into a cluster, which rounding then stops.
    for (int iteration = 0; iteration < 400; ++iteration) {
        long double moved = 0.0L;
        for (std::size_t k = 0; k < n; ++k) {
            Complex denominator = 1.0L;
            for (std::size_t j = 0; j < n; ++j) {
                if (j != k) denominator *= z[k] - z[j];
            }
            if (denominator == Complex(0)) continue;
            const Complex step = evaluate(a, z[k]) / denominator;
            z[k] -= step;
            moved = std::max(moved, z[k] == Complex(0) ? 1.0L : std::abs(step) / std::abs(z[k]));
        }
        if (moved < 1e-18L) break;
    }
    // Newton polish, each step kept only while it lowers |p|.
    std::vector<long double> d;
    for (std::size_t i = 1; i < a.size(); ++i) d.push_back(static_cast<long double>(i) * a[i]);
    for (Complex& r : z) {
        for (int step = 0; step < 8; ++step) {
            const Complex slope = evaluate(d, r);
            if (slope == Complex(0)) break;
            const Complex next = r - evaluate(a, r) / slope;
            if (!(std::abs(evaluate(a, next)) < std::abs(evaluate(a, r)))) break;
            r = next;
        }
    }
    roots.insert(roots.end(), z.begin(), z.end());
    return roots;
}

long double taylor(std::span<const double> c, std::size_t m, long double x) {
    long double acc = 0.0L;
    for (std::size_t i = c.size(); i-- > m;) {
        long double binomial = 1.0L;
        for (std::size_t k = 0; k < m; ++k) binomial = binomial * static_cast<long double>(i - k) / (k + 1);
        acc = acc * x + binomial * static_cast<long double>(c[i]);
    }
    return acc;
}

long double term_size(std::span<const double> c, long double x) {
    long double acc = 0.0L;
    for (std::size_t i = c.size(); i-- > 0;) acc = acc * std::fabs(x) + std::fabs(static_cast<long double>(c[i]));
    return acc;
}

long double cluster_radius(std::span<const double> c, std::size_t m, long double x) {
    const long double coefficient = std::fabs(taylor(c, m, x));
    if (coefficient == 0.0L) return std::numeric_limits<long double>::infinity();
    return std::pow(0x1p-50L * term_size(c, x) / coefficient, 1.0L / static_cast<long double>(m));
}

}  // namespace tavrilon::reference
