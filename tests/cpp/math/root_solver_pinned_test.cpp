// The root solvers' outputs on many seeded random inputs, folded into
// digests of their bit patterns and pinned. Speed work on the solvers must
// leave every bit alone: roots, multiplicities, and the order and arguments
// of the predicate calls. The digests hold for the platform's libm the suite
// runs on; a legitimate change of results re-pins them.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "math/cubic.hpp"
#include "math/real_roots.hpp"
#include "math/touching_roots.hpp"
#include "math/trig_equation.hpp"

namespace tavrilon {
namespace {

// FNV-1a over the bytes of each value.
class Digest {
public:
    // Shifting takes the bytes lowest first whatever the machine's byte order, and the unsigned
    // product wraps modulo 2^64. The order of add calls therefore matters as much as the values.
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xffu;
            h_ *= 1099511628211ull;
        }
    }
    // Hashing the bits rather than the number tells 0.0 from -0.0, which compare equal.
    void add(double x) { add(std::bit_cast<std::uint64_t>(x)); }
    // The length goes in first, so an empty list still leaves a trace and neighbouring lists
    // cannot run together. The casts pick the integer overload; an int multiplicity would
    // otherwise be ambiguous between it and double.
    void add(const RealRootList& roots) {
        add(static_cast<std::uint64_t>(roots.size()));
        for (const RealRoot& r : roots) {
            add(r.value);
            add(static_cast<std::uint64_t>(r.multiplicity));
        }
    }
    void add(const std::vector<double>& calls) {
        add(static_cast<std::uint64_t>(calls.size()));
        for (double x : calls) add(x);
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 1469598103934665603ull;
};

// Every draw is a statement of its own: the order in which a compiler
// evaluates the arguments of one call is unspecified, and the inputs must not
// depend on the compiler.
class Source {
public:
    explicit Source(std::uint64_t seed) : rng_(seed) {}
    // The distribution is built anew per call, so rng_ is the only state between draws. How it
    // maps the generator's bits to a double is left to the standard library, which the digests
    // therefore depend on too.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    // Ten families: random coefficients, products of real and complex
    // factors of mixed magnitude, near-double, triple and quadruple roots,
    // extreme exponents, low degrees with zero coefficients, clusters.
    std::array<double, 5> quartic(int kind) {
        std::array<double, 5> c{1, 0, 0, 0, 0};
        // Degree of c, whose coefficients run lowest first. With five slots, lin needs deg <= 3 on
        // entry and quad needs deg <= 2.
        int deg = 0;
        // Multiplies c by (x - r): from {1}, lin(3) gives {-3, 1}, and lin(2) then gives {6, -5,
        // 1}.
        const auto lin = [&](double r) {
            std::array<double, 5> n{};
            for (int j = 0; j <= deg; ++j) {
                n[j + 1] += c[j];
                n[j] -= r * c[j];
            }
            c = n;
            ++deg;
        };
        const auto quad = [&](double b, double q) {
            std::array<double, 5> n{};
            for (int j = 0; j <= deg; ++j) {
                n[j] += q * c[j];
                n[j + 1] += b * c[j];
                n[j + 2] += c[j];
            }
            c = n;
            deg += 2;
        };
        const auto mag = [&] {
            // The signed factor is drawn before the exponent; inside one product the order of the
            // two draws would be unspecified.
            const double m = uniform(0, 1) - 0.5;
            return m * std::pow(10.0, uniform(-6, 6));
        };
        switch (kind) {
            case 0:
                for (double& x : c) x = uniform(-10, 10);
                break;
            case 1:
                for (int f = 0; f < 2; ++f) {
                    // Declarators separated by commas are initialized left to right, so r1 is
                    // drawn before r2.
                    const double r1 = mag(), r2 = mag();
                    if (uniform(0, 1) < 0.6) {
                        quad(-(r1 + r2), r1 * r2);
                    } else {
                        // (x - r1)² + r2², the complex pair r1 ± r2·i; the other branch has the
                        // real roots r1 and r2.
                        quad(-2 * r1, r1 * r1 + r2 * r2);
                    }
                }
                break;
            case 2: {
                const double r = mag();
                // The relative gap runs from 1e-17 to 1e-5. At the low end r + e rounds back to r,
                // which makes the double root exact.
                const double e = r * std::pow(10.0, uniform(-17, -5));
                lin(r);
                lin(r + e);
                lin(mag());
                lin(mag());
                break;
            }
            case 3: {
                const double r = uniform(-3, 3);
                // The roots are r ± e·i. With r = 1 and e = 1e-9, e² = 1e-18 is lost in the sum
                // and an exact double root remains.
                const double e = std::pow(10.0, uniform(-12, -4));
                quad(-2 * r, r * r + e * e);
                lin(uniform(-3, 3));
                lin(uniform(-3, 3));
                break;
            }
            case 4: {
                const double r = uniform(-3, 3);
                lin(r);
                lin(r);
                lin(r);
                lin(uniform(-3, 3));
                break;
            }
            case 5: {
                const double r = uniform(-3, 3);
                for (int k = 0; k < 4; ++k) lin(r);
                break;
            }
            case 6:
                for (double& x : c) {
                    const double m = uniform(-10, 10);
                    x = m * std::pow(2.0, static_cast<int>(uniform(-600, 600)));
                }
                break;
            case 7: {
                const int n = static_cast<int>(uniform(1, 5));
                // Clears the initial 1 as well, so the coefficients above degree n are zeros that
                // the solver receives as leading coefficients.
                c = {};
                for (int i = 0; i <= n; ++i) c[i] = uniform(-5, 5);
                if (uniform(0, 1) < 0.5) c[0] = 0;
                if (uniform(0, 1) < 0.3) c[1] = 0;
                break;
            }
            case 8: {
                const double r1 = mag(), r2 = mag();
                lin(r1);
                lin(r1 * (1 + 1e-9));
                lin(r2);
                lin(-r2 * 1e-8);
                // A fresh factor is drawn for each coefficient, so the result is no plain multiple
                // of the product and its roots shift.
                for (double& x : c) x *= uniform(0.1, 10);
                break;
            }
            default: {
                const double s = std::pow(10.0, uniform(-8, 8));
                const double r = uniform(-1, 1);
                lin(r * s);
                lin(-r * s);
                const double q = s * s * 1e-18 * uniform(0, 1);
                quad(uniform(-1, 1) * s * 1e-9, q);
                break;
            }
        }
        return c;
    }

private:
    std::mt19937_64 rng_;
};

// Part of the pinned results: another count changes all the digests.
constexpr int kCases = 100000;

TEST(RootSolverPinned, PolynomialRoots) {
    Source src(12345);
    Digest plain;
    Digest touching;
    const double tols[] = {1e-9, 1e-7, 0.0, 1e-12, 1e-4};
    for (int i = 0; i < kCases; ++i) {
        const auto c = src.quartic(i % 10);
        // The tolerance changes every ten cases, so fifty consecutive cases pair each family with
        // each tolerance.
        const double t = tols[(i / 10) % 5];
        // Every seventh case passes only the lowest 1 to 5 coefficients: i = 7 gives length 2, i =
        // 14 gives 3. The rest pass all five.
        const std::size_t len = 1 + (i % 7 == 0 ? (i / 7) % 5 : 4);
        const std::span<const double> p(c.data(), len);
        plain.add(real_roots(p, t));
        std::vector<double> calls;
        // Varies by case, so the same x can get different answers in different cases.
        const std::uint64_t salt = static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ull;
        touching.add(real_roots_touching(p, t, [&](double x) {
            calls.push_back(x);
            // A repeatable pseudo-random answer, true about two times in three. The shift drops
            // the low seven bits of x, but calls keeps x whole, so a change there still reaches
            // the digest.
            return ((std::bit_cast<std::uint64_t>(x) ^ salt) >> 7) % 3 != 0;
        }));
        touching.add(calls);
    }
    EXPECT_EQ(plain.value(), 0xb646e0f2bcccb841ull);
    EXPECT_EQ(touching.value(), 0xb86c190c3155565dull);
}

TEST(RootSolverPinned, TrigonometricEquation) {
    Source src(777);
    Digest digest;
    const Tolerance tol{};
    for (int i = 0; i < kCases / 2; ++i) {
        double e[5];
        for (double& x : e) {
            const double m = src.uniform(-2, 2);
            // Only every third case draws an exponent, so the number of draws per case varies and
            // a case cannot be replayed without those before it.
            x = m * (i % 3 == 0 ? std::pow(10.0, src.uniform(-5, 5)) : 1.0);
        }
        // Overwrites e[4] after all five draws, which leaves the random sequence as it was.
        if (i % 4 == 1) e[4] = -(e[0] + e[2]);  // a root at 0
        std::vector<double> calls;
        digest.add(solve_trig(e[0], e[1], e[2], e[3], e[4], tol, [&](double theta) {
            calls.push_back(theta);
            return std::cos(3 * theta) > -0.3;
        }));
        digest.add(calls);
    }
    EXPECT_EQ(digest.value(), 0x3475299f1d57d321ull);
}

TEST(RootSolverPinned, Cubics) {
    Source src(99);
    Digest digest;
    for (int i = 0; i < kCases / 2; ++i) {
        const double a = src.uniform(-2, 2), b = src.uniform(-2, 2), c = src.uniform(-2, 2);
        const CubicRoots cr = cubic_closed_form(a, b, c);
        digest.add(static_cast<std::uint64_t>(cr.count));
        // Only the first count entries are hashed; the others are not part of the pinned result.
        for (unsigned k = 0; k < cr.count; ++k) digest.add(cr.roots[k]);
        const CubicFactor cf = cubic_factor(a, b, c);
        digest.add(cf.root);
        digest.add(cf.b);
        digest.add(cf.c);
    }
    EXPECT_EQ(digest.value(), 0x17b7e9f0154a166eull);
}

}  // namespace
}  // namespace tavrilon
