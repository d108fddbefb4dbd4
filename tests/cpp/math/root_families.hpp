#pragma once
// Ten named families of polynomials of degree up to four for the root-solver
// tests, drawn from the tests' own sample source: random coefficients,
// products of real and complex factors of mixed magnitude, near-double,
// triple and quadruple roots, extreme exponents, low degrees with zero
// coefficients, clusters. Magnitudes are powers of two, so no library
// function stands between a seed and its coefficients.

#include <array>
#include <cmath>
#include <string>

#include "sample_source.hpp"

namespace tavrilon::testing_support {

using Quartic = std::array<double, 5>;  // lowest degree first

class PolynomialBuilder {
public:
    // Times (x - r).
    void root(double r) {
        Quartic n{};
        for (int j = 0; j <= degree_; ++j) {
            n[j + 1] += c_[j];
            n[j] -= r * c_[j];
        }
        c_ = n;
        ++degree_;
    }
    // Times (x² + b x + q).
    void quadratic(double b, double q) {
        Quartic n{};
        for (int j = 0; j <= degree_; ++j) {
            n[j] += q * c_[j];
            n[j + 1] += b * c_[j];
            n[j + 2] += c_[j];
        }
        c_ = n;
        degree_ += 2;
    }
    const Quartic& coefficients() const { return c_; }

private:
    Quartic c_{1, 0, 0, 0, 0};
    int degree_ = 0;
};

struct PolynomialFamily {
    std::string name;
    Quartic (*draw)(SampleSource&);
    friend void PrintTo(const PolynomialFamily& f, std::ostream* os) { *os << f.name; }
};

// A signed magnitude of 2^-20 .. 2^20.
inline double signed_magnitude(SampleSource& s) {
    return (s.unit() - 0.5) * std::ldexp(1.0, static_cast<int>(s.below(41)) - 20);
}

inline const PolynomialFamily POLYNOMIAL_FAMILIES[] = {
    {"random_coefficients",
     [](SampleSource& s) {
         Quartic c;
         for (double& x : c) x = s.uniform(-10, 10);
         return c;
     }},
    {"two_factors_of_mixed_magnitude",
     [](SampleSource& s) {
         PolynomialBuilder b;
         for (int f = 0; f < 2; ++f) {
             const double r1 = signed_magnitude(s);
             const double r2 = signed_magnitude(s);
             if (s.chance(0.6)) {
                 b.quadratic(-(r1 + r2), r1 * r2);
             } else {
                 b.quadratic(-2 * r1, r1 * r1 + r2 * r2);
             }
         }
         return b.coefficients();
     }},
    {"near_double_root",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double r = signed_magnitude(s);
         b.root(r);
         b.root(r + r * std::ldexp(1.0, -17 - static_cast<int>(s.below(40))));
         b.root(signed_magnitude(s));
         b.root(signed_magnitude(s));
         return b.coefficients();
     }},
    {"near_double_complex_pair",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double r = s.uniform(-3, 3);
         const double e = std::ldexp(1.0, -13 - static_cast<int>(s.below(28)));
         b.quadratic(-2 * r, r * r + e * e);
         b.root(s.uniform(-3, 3));
         b.root(s.uniform(-3, 3));
         return b.coefficients();
     }},
    {"triple_root",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double r = s.uniform(-3, 3);
         for (int k = 0; k < 3; ++k) b.root(r);
         b.root(s.uniform(-3, 3));
         return b.coefficients();
     }},
    {"quadruple_root",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double r = s.uniform(-3, 3);
         for (int k = 0; k < 4; ++k) b.root(r);
         return b.coefficients();
     }},
    // Up to 2^±150, so that the roots stay within a double range of each
    // other.
    {"extreme_exponents",
     [](SampleSource& s) {
         Quartic c;
         for (double& x : c) x = std::ldexp(s.uniform(-10, 10), static_cast<int>(s.below(300)) - 150);
         return c;
     }},
    {"low_degree_with_zeros",
     [](SampleSource& s) {
         const auto n = static_cast<std::size_t>(1 + s.below(4));
         Quartic c{};
         for (std::size_t i = 0; i <= n; ++i) c[i] = s.uniform(-5, 5);
         if (s.chance(0.5)) c[0] = 0;
         if (s.chance(0.3)) c[1] = 0;
         return c;
     }},
    {"cluster",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double r1 = signed_magnitude(s);
         const double r2 = signed_magnitude(s);
         b.root(r1);
         b.root(r1 * (1 + 1e-9));
         b.root(r2);
         b.root(-r2 * 1e-8);
         Quartic c = b.coefficients();
         const double scale = s.uniform(0.1, 10);
         for (double& x : c) x *= scale;
         return c;
     }},
    {"symmetric_pair_and_tiny_quadratic",
     [](SampleSource& s) {
         PolynomialBuilder b;
         const double scale = std::ldexp(1.0, static_cast<int>(s.below(53)) - 26);
         const double r = s.uniform(-1, 1);
         b.root(r * scale);
         b.root(-r * scale);
         b.quadratic(s.uniform(-1, 1) * scale * 1e-9, scale * scale * 1e-18 * s.unit());
         return b.coefficients();
     }},
};

}  // namespace tavrilon::testing_support
