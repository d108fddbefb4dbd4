// The cubic closed form and the cubic split on seeded random cubics, checked
// case by case against roots found independently in long double: every
// closed-form root is near a true root, three come out (in decreasing order)
// exactly when the three true roots are clearly real, and the split
// (x - r)(x² + Bx + C) reproduces the cubic's coefficients to rounding.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "math/cubic.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "sample_source.hpp"

namespace tavrilon {
namespace {

using testing_support::SampleSource;
using reference::Complex;

struct CubicFamily {
    std::string name;
    std::array<double, 3> (*draw)(SampleSource&);  // a, b, c of x³ + a x² + b x + c
    friend void PrintTo(const CubicFamily& f, std::ostream* os) { *os << f.name; }
};

// (x - r1)(x - r2)(x - r3).
std::array<double, 3> with_roots(double r1, double r2, double r3) {
    return {-(r1 + r2 + r3), r1 * r2 + r1 * r3 + r2 * r3, -(r1 * r2 * r3)};
}

const CubicFamily FAMILIES[] = {
    {"random_coefficients",
     [](SampleSource& s) { return std::array{s.uniform(-2, 2), s.uniform(-2, 2), s.uniform(-2, 2)}; }},
    {"three_real_roots",
     [](SampleSource& s) { return with_roots(s.uniform(-3, 3), s.uniform(-3, 3), s.uniform(-3, 3)); }},
    {"near_triple_root",
     [](SampleSource& s) {
         const double r = s.uniform(-2, 2);
         return with_roots(r, r + std::ldexp(s.uniform(-1, 1), -20), r + std::ldexp(s.uniform(-1, 1), -20));
     }},
    {"one_real_root_and_a_complex_pair",
     [](SampleSource& s) {
         const double r = s.uniform(-3, 3);
         const double u = s.uniform(-3, 3);
         const double v = s.uniform(0.1, 3);
         // (x - r)(x² - 2u x + u² + v²)
         const double q = u * u + v * v;
         return std::array{-2 * u - r, q + 2 * u * r, -r * q};
     }},
};

std::string described(const std::array<double, 3>& k) {
    std::ostringstream os;
    os.precision(17);
    os << "x^3 + " << k[0] << " x^2 + " << k[1] << " x + " << k[2];
    return os.str();
}

long double ulp(long double x) {
    const double d = static_cast<double>(std::fabs(x));
    return std::nextafter(d, INFINITY) - d;
}

class CubicOracle : public ::testing::TestWithParam<CubicFamily> {};

TEST_P(CubicOracle, ClosedFormAndSplitMatchTheTrueRoots) {
    SampleSource source(99);
    for (int i = 0; i < 150; ++i) {
        const std::array<double, 3> k = GetParam().draw(source);
        SCOPED_TRACE(GetParam().name + " case " + std::to_string(i) + ": " + described(k));
        const double coefficients[4] = {k[2], k[1], k[0], 1.0};
        const std::vector<Complex> truth = reference::polynomial_roots(coefficients);
        ASSERT_EQ(truth.size(), 3u);
        // How far rounding lets a root at x move, as one of the cluster of
        // true roots within 1e-3 of z.
        const auto allowance = [&](long double x, const Complex& z) {
            std::size_t m = 0;
            for (const Complex& w : truth) m += std::abs(w - z) <= 1e-3L * (1.0L + std::abs(z));
            return 64.0L * reference::cluster_radius(coefficients, m, x) + 8.0L * ulp(x);
        };
        const auto near_true_real_root = [&](double x) {
            for (const Complex& z : truth) {
                if (std::abs(z - static_cast<long double>(x)) <= allowance(x, z)) return true;
            }
            return false;
        };
        const CubicRoots cr = cubic_closed_form(k[0], k[1], k[2]);
        ASSERT_TRUE(cr.count == 1 || cr.count == 3);
        for (unsigned j = 0; j < cr.count; ++j) {
            EXPECT_TRUE(near_true_real_root(cr.roots[j])) << "closed-form root " << cr.roots[j] << " is no root";
            if (j > 0) {
                EXPECT_GE(cr.roots[j - 1], cr.roots[j]) << "three roots not in decreasing order";
            }
        }
        // Clearly three real roots, or clearly a complex pair: apart by far
        // more than rounding can move them.
        int real = 0;
        int complex = 0;
        for (const Complex& z : truth) {
            real += std::fabs(z.imag()) <= 1e-12L * (1.0L + std::abs(z));
            complex += std::fabs(z.imag()) > 64.0L * allowance(z.real(), z);
        }
        bool apart = true;
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = a + 1; b < 3; ++b) {
                apart = apart && std::abs(truth[a] - truth[b]) > 64.0L * allowance(truth[a].real(), truth[a]);
            }
        }
        if (real == 3 && apart) {
            EXPECT_EQ(cr.count, 3u) << "three clearly real roots";
        }
        if (complex == 2) {
            EXPECT_EQ(cr.count, 1u) << "a clear complex pair";
        }

        const CubicFactor f = cubic_factor(k[0], k[1], k[2]);
        EXPECT_TRUE(near_true_real_root(f.root)) << "split root " << f.root << " is no root";
        // (x - r)(x² + Bx + C) = x³ + (B - r)x² + (C - rB)x - rC.
        const long double r = f.root;
        const long double B = f.b;
        const long double C = f.c;
        const long double terms[3][3] = {{B, -r, -static_cast<long double>(k[0])},
                                         {C, -r * B, -static_cast<long double>(k[1])},
                                         {-r * C, -static_cast<long double>(k[2]), 0.0L}};
        for (int row = 0; row < 3; ++row) {
            const long double sum = terms[row][0] + terms[row][1] + terms[row][2];
            const long double size = std::fabs(terms[row][0]) + std::fabs(terms[row][1]) + std::fabs(terms[row][2]);
            EXPECT_LE(std::fabs(sum), 0x1p-48L * size)
                << "the split misses coefficient " << 2 - row << " by " << static_cast<double>(sum);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, CubicOracle, ::testing::ValuesIn(FAMILIES), testing_support::ParamName{});

}  // namespace
}  // namespace tavrilon
