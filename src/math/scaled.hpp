#pragma once
// The power-of-two scaled copy of a polynomial of degree at most four on which
// the polynomial root solvers work, and the intermediate root lists they pass
// between their stages.
//
// A polynomial a_0 + ... + a_n x^n is rewritten in y = x / 2^exponent and divided
// by a power of two so that its roots in y have magnitude at most 2 and its
// leading coefficient lies near 1. Root tolerances on a scaled value y use the
// width (|y| + unit)·tol, i.e. (|x| + 1)·tol in the caller's variable.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "math/inline_list.hpp"

namespace tavrilon {

struct SolvedPolynomial;
struct ScaledRoots;

struct Scaled {
    std::array<double, 5> coefficients{};    // a'_i, lowest degree first, 0 above degree
    std::array<double, 5> monic{};           // a'_i / a'_n, exactly 1 at n, 0 above
    std::array<double, 5> log_magnitudes{};  // log2 |a'_i|, -inf for zero and above degree
    unsigned degree = 0;
    double unit = 1.0;          // 2^-exponent: the caller's 1 in the scaled variable
    std::int32_t exponent = 0;  // y stands for x = y·2^exponent; within [-4000, 4000]

    // From 1 to 5 coefficients, lowest degree first, the last non-zero and all
    // finite. An empty list throws InternalFailure.
    static Scaled make(std::span<const double> coefficients);

    // Strips the input (zero high coefficients, then zero low coefficients,
    // whose root 0 is recorded first), scales and factorizes it and sorts the
    // factors into roots and near misses. Nothing for a non-finite coefficient,
    // an all-zero list or a degree outside 1..4.
    static std::optional<SolvedPolynomial> solve(std::span<const double> coefficients, double tol);

    // Sorts, polishes simple roots and merges roots the tolerance (or the
    // evaluation noise) cannot tell apart. `roots` must come from solve() on
    // this polynomial; tol >= 0.
    ScaledRoots finish(const ScaledRoots& roots, double tol) const;

    // 2^-50·Σ|a'_i|·|y|^i: the evaluation noise of p at y.
    double noise_bound(double y) const noexcept;
    // Distance from y within which the terms of order two and higher of p
    // around y stay below the evaluation noise; 0 when undefined.
    double noise(double y) const noexcept;
    // A point of [lo, hi] near y0 where p' is as close to 0 as at most four
    // safeguarded Newton steps reach, or y0 itself.
    double critical_point(double y0, double lo, double hi) const noexcept;
    // The same point with p' and p'' there, as derivative() and
    // second_derivative() give them.
    struct Slopes {
        double point;
        double first;
        double second;
    };
    Slopes critical_point_slopes(double y0, double lo, double hi) const noexcept {
        if (degree <= 1) return {y0, derivative(y0), second_derivative(y0)};
        double x = y0;
        double d1 = derivative(x);
        double d2 = second_derivative(x);
        for (int step = 0; step < 4; ++step) {
            if (d1 == 0.0 || d2 == 0.0) break;
            const double next = x - d1 / d2;
            if (!(next >= lo && next <= hi)) break;
            const double dn = derivative(next);
            if (!(std::fabs(dn) < std::fabs(d1))) break;
            x = next;
            d1 = dn;
            d2 = second_derivative(x);
        }
        return {x, d1, d2};
    }

    // p, p' and p'' by Horner's scheme on the scaled coefficients; quartics,
    // the most frequent, unrolled with the same operations.
    double value(double y) const noexcept {
        const auto& c = coefficients;
        if (degree == 4) return (((c[4] * y + c[3]) * y + c[2]) * y + c[1]) * y + c[0];
        double acc = coefficients[degree];
        for (unsigned i = degree; i-- > 0;) acc = acc * y + coefficients[i];
        return acc;
    }
    double derivative(double y) const noexcept {
        const auto& c = coefficients;
        if (degree == 4) return ((4.0 * c[4] * y + 3.0 * c[3]) * y + 2.0 * c[2]) * y + 1.0 * c[1];
        if (degree == 0) return 0.0;
        double acc = static_cast<double>(degree) * coefficients[degree];
        for (unsigned i = degree - 1; i >= 1; --i) acc = acc * y + static_cast<double>(i) * coefficients[i];
        return acc;
    }
    double second_derivative(double y) const noexcept {
        const auto& c = coefficients;
        if (degree == 4) return (12.0 * c[4] * y + 6.0 * c[3]) * y + 2.0 * c[2];
        if (degree < 2) return 0.0;
        double acc = static_cast<double>(degree * (degree - 1)) * coefficients[degree];
        for (unsigned i = degree - 1; i >= 2; --i) {
            acc = acc * y + static_cast<double>(i * (i - 1)) * coefficients[i];
        }
        return acc;
    }
};

// Roots in the scaled variable. The root 0 of stripped zero low coefficients,
// when there is one, is the first entry and is flagged: it is exact and must
// never be polished.
struct ScaledRoots {
    std::array<double, 4> values{};
    std::array<std::uint32_t, 4> multiplicities{};
    std::uint32_t count = 0;
    bool exact_zero_first = false;

    // Appends when finite and there is room.
    void record(double value, std::uint32_t multiplicity) noexcept;
};

// A quadratic factor without real roots that was not taken as a double root:
// its roots are vertex ± i·half_gap (scaled variable).
struct NearMiss {
    double vertex = 0.0;
    double half_gap = 0.0;
    friend bool operator==(const NearMiss&, const NearMiss&) = default;
};

struct SolvedPolynomial {
    Scaled scaled;  // without the factor y^k of stripped zero low coefficients
    ScaledRoots roots;
    InlineList<NearMiss, 2> near_misses;
};

// y back in the caller's variable.
double unscale(const Scaled& scaled, double y) noexcept;

}  // namespace tavrilon
