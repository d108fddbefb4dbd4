#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "math/exact_arithmetic.hpp"
#include "math/real_roots.hpp"
#include "math/scaled.hpp"
#include "param_name.hpp"
#include "reference_roots.hpp"
#include "root_families.hpp"
#include "root_test_support.hpp"
#include "test_support.hpp"

namespace tavrilon {
namespace {

using namespace testing_support;

using test::poly_from_factors;
using test::roots_list;
using test::roots_near;

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct RootsCase {
    std::string name;
    std::vector<double> coefficients;
    double tol;
    RealRootList expected;
    double value_tol;  // absolute, on each value
};

void PrintTo(const RootsCase& c, std::ostream* os) { *os << c.name; }

class RealRootsTable : public ::testing::TestWithParam<RootsCase> {};

TEST_P(RealRootsTable, Roots) {
    const RootsCase& c = GetParam();
    EXPECT_TRUE(roots_near(real_roots(c.coefficients, c.tol), c.expected, c.value_tol));
}

INSTANTIATE_TEST_SUITE_P(Rejected, RealRootsTable,
                         ::testing::Values(RootsCase{"empty", {}, 0, {}, 0}, RootsCase{"constant", {5}, 0, {}, 0},
                                           RootsCase{"nan", {1, 2, kNaN}, 0, {}, 0},
                                           RootsCase{"inf", {1, kInf}, 0, {}, 0},
                                           RootsCase{"all_zero", {0, 0, 0}, 0, {}, 0},
                                           RootsCase{"degree_five", {0, 0, 0, 0, 0, 1}, 0, {}, 0},
                                           RootsCase{"overflows_on_return", {-1e300, 1e-10}, 0, {}, 0}),
                         [](const auto& param_info) { return param_info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Exact, RealRootsTable,
    ::testing::Values(RootsCase{"linear_zero", {0, 1}, 0, roots_list({{0, 1}}), 0},
                      RootsCase{"stripped_square", {0, 0, 1}, 0, roots_list({{0, 2}}), 0},
                      RootsCase{"stripped_fourth", {0, 0, 0, 0, 1}, 0, roots_list({{0, 4}}), 0},
                      RootsCase{"high_zeros_dropped", {2, -3, 1, 0, 0}, 0, roots_list({{1, 1}, {2, 1}}), 0},
                      RootsCase{"two_simple", {2, -3, 1}, 0, roots_list({{1, 1}, {2, 1}}), 0},
        // The stripped root stays exactly 0; the complex pair is a near miss.
                      RootsCase{"zero_and_complex_pair", {0, 2, -2, 1}, 0, roots_list({{0, 1}}), 0},
                      RootsCase{"zero_square_and_simple", {0, 0, -1, 1}, 0, roots_list({{0, 2}, {1, 1}}), 0},
        // Discriminant exactly 0: a double root even with tol = 0.
                      RootsCase{"exact_double", {1, -2, 1}, 0, roots_list({{1, 2}}), 0},
                      RootsCase{"complex_pair", {1, 0, 1}, 0, {}, 0},
                      RootsCase{"complex_pair_tol", {1, 0, 1}, 1e-3, {}, 0}),
    [](const auto& param_info) { return param_info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Tolerance, RealRootsTable,
    ::testing::Values(
        // Half-gap 1e-10 below (0 + 1)·1e-9: one double root.
        RootsCase{"close_pair_merged", {-1e-20, 0, 1}, 1e-9, roots_list({{0, 2}}), 0},
        RootsCase{"close_pair_apart", {-1e-20, 0, 1}, 1e-12, roots_list({{-1e-10, 1}, {1e-10, 1}}), 1e-25},
        // Half-gap 5e-11 exceeds the tolerance but not the noise radius (~6e-8).
        RootsCase{"noise_merges_pair", poly_from_factors(1, {1, 1 + 1e-10}), 1e-12, roots_list({{1.00000000005, 2}}),
                  1e-13},
        // Complex pair 0.5 ± 2^-27·i·...: noise radius ~3e-8 exceeds the half-gap.
        RootsCase{"noise_merges_complex_pair", {0.25000000000000006, -1, 1}, 0, roots_list({{0.5, 2}}), 1e-15},
        RootsCase{"tiny_pair_far_after_scaling", {1e-30, 0, 1}, 0, {}, 0},
        RootsCase{"tiny_pair_tol", {1e-30, 0, 1}, 1e-12, roots_list({{0, 2}}), 0},
        RootsCase{"nan_tol_as_zero", {-1e-20, 0, 1}, kNaN, roots_list({{-1e-10, 1}, {1e-10, 1}}), 1e-25},
        RootsCase{"negative_tol_as_zero", {-1e-20, 0, 1}, -1.0, roots_list({{-1e-10, 1}, {1e-10, 1}}), 1e-25}),
    [](const auto& param_info) { return param_info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Multiple, RealRootsTable,
    ::testing::Values(
        RootsCase{"double_and_simple", poly_from_factors(1, {-5, 1, 1}), 0, roots_list({{-5, 1}, {1, 2}}), 1e-12},
        RootsCase{"triple", {-1, 3, -3, 1}, 0, roots_list({{1, 3}}), 1e-12},
        RootsCase{"quadruple", {81, -108, 54, -12, 1}, 0, roots_list({{3, 4}}), 1e-12},
        RootsCase{"two_doubles", poly_from_factors(2, {-1.5, -1.5, 4, 4}), 0, roots_list({{-1.5, 2}, {4, 2}}), 1e-12},
        RootsCase{"far_magnitudes", {1, -1e200, 1}, 0, roots_list({{1e-200, 1}, {1e200, 1}}), 1e186},
        RootsCase{"tiny_leading", poly_from_factors(1e-250, {-2, 3}), 0, roots_list({{-2, 1}, {3, 1}}), 1e-14}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(RealRoots, FourSimpleRootsPolishedToTheLastPlace) {
    const RealRootList r = real_roots(std::vector<double>{24, -50, 35, -10, 1}, 0);
    ASSERT_EQ(r.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i].multiplicity, 1u);
        const double x = i + 1.0;
        EXPECT_LE(std::fabs(r[i].value - x), std::nextafter(x, 10.0) - x) << i;
    }
}

TEST(RealRoots, NaNOrNegativeToleranceEqualsZero) {
    const std::vector<std::vector<double>> inputs{
        {0.25000000000000006, -1, 1}, {1e-30, 0, 1}, {-6, 11, -6, 1}, poly_from_factors(3, {0.1, 0.1 + 1e-9, 7, -2})};
    for (const auto& c : inputs) {
        const RealRootList zero = real_roots(c, 0.0);
        EXPECT_EQ(real_roots(c, kNaN), zero);
        EXPECT_EQ(real_roots(c, -1e-3), zero);
    }
}

TEST(CompensatedHorner, ResolvesValuesFarBelowPlainRoundoff) {
    // (x - 1)^4 at 1 + 2^-20 is 2^-80; plain Horner returns rounding noise of
    // order 2^-52 there, the compensated scheme the value to a few digits.
    const std::vector<double> p{1, -4, 6, -4, 1};
    const double x = 1.0 + 0x1p-20;
    const CompensatedValue v = compensated_horner(p, x);
    EXPECT_NEAR(v.value, 0x1p-80, 0x1p-90);
    // The derivative is the plain simultaneous Horner value 4(x - 1)^3.
    EXPECT_NEAR(v.derivative, 0x1p-58, 0x1p-50);
    const CompensatedValue lin = compensated_horner(std::vector<double>{3, 2}, 0.5);
    EXPECT_EQ(lin.value, 4.0);
    EXPECT_EQ(lin.derivative, 2.0);
}

// ------------------------------------------------------------ randomized

struct Built {
    std::vector<double> coefficients;
    std::vector<double> real_roots;  // with repetitions, ascending
    std::vector<std::pair<double, double>> quadratics;
    double lead = 1.0;
    int degree = 0;
};

// How far rounding the coefficients to doubles can move the true roots in
// [lo, hi] taken together: k roots at about x move by roughly
// (|δp(x)| / |p^(k)(x)/k!|)^(1/k), with |δp(x)| <= 2^-53·Σ|a_i||x|^i. This is a
// property of the input, not of the solver.
double rounding_displacement(const Built& b, double lo, double hi) {
    const long double x = (static_cast<long double>(lo) + hi) / 2;
    long double sum = 0.0L, power = 1.0L;
    for (double a : b.coefficients) {
        sum += std::fabs(static_cast<long double>(a)) * power;
        power *= std::fabs(x);
    }
    long double rest = b.lead;
    int k = 0;
    for (double r : b.real_roots) {
        if (r >= lo && r <= hi) {
            ++k;
        } else {
            rest *= x - r;
        }
    }
    for (const auto& [qb, qc] : b.quadratics) rest *= (x + qb) * x + qc;
    const long double ratio = 0x1p-53L * sum / std::fabs(rest);
    return static_cast<double>(std::pow(ratio, 1.0L / k));
}

// A polynomial of degree 1..4 from chosen roots: log-uniform magnitudes over
// 1e-6..1e6 with random signs, clusters, exact doubles and triples, complex
// pairs well off the real axis, and a random leading coefficient.
Built build_polynomial(std::mt19937_64& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto log_uniform = [&](double lo_exp, double hi_exp) {
        return std::pow(10.0, lo_exp + (hi_exp - lo_exp) * unit(rng));
    };
    const auto random_sign = [&] { return unit(rng) < 0.5 ? -1.0 : 1.0; };

    Built b;
    b.degree = 1 + static_cast<int>(rng() % 4);
    std::vector<std::pair<double, double>> quadratics;
    int remaining = b.degree;
    double previous = 0.0;
    bool have_previous = false;
    while (remaining > 0) {
        const double u = unit(rng);
        if (remaining >= 2 && u < 0.15) {
            const double modulus = log_uniform(-6, 6);
            const double angle = 0.3 + (3.141592653589793 - 0.6) * unit(rng);
            quadratics.emplace_back(-2.0 * modulus * std::cos(angle), modulus * modulus);
            remaining -= 2;
            continue;
        }
        double x;
        if (have_previous && u < 0.35) {
            x = previous * (1.0 + random_sign() * log_uniform(-5, -2));  // cluster neighbour
        } else if (u < 0.4) {
            x = 0.0;
        } else {
            x = random_sign() * log_uniform(-6, 6);
        }
        int mult = 1;
        const double m = unit(rng);
        if (remaining >= 3 && m < 0.12) {
            mult = 3;
        } else if (remaining >= 2 && m < 0.3) {
            mult = 2;
        }
        for (int k = 0; k < mult; ++k) b.real_roots.push_back(x);
        remaining -= mult;
        previous = x;
        have_previous = x != 0.0;
    }
    const double lead = random_sign() * log_uniform(-3, 3);
    b.coefficients = poly_from_factors(lead, b.real_roots, quadratics);
    b.quadratics = quadratics;
    b.lead = lead;
    std::sort(b.real_roots.begin(), b.real_roots.end());
    return b;
}

std::string describe(const Built& b, const RealRootList& got, double tol) {
    std::ostringstream os;
    os.precision(17);
    os << "tol " << tol << " coefficients";
    for (double c : b.coefficients) os << " " << c;
    os << "\n true real roots";
    for (double r : b.real_roots) os << " " << r;
    os << "\n found " << got;
    return os.str();
}

TEST(RealRootsRandomized, FindsBuiltInRoots) {
    std::mt19937_64 rng(0x5eed1234u);
    const std::array<double, 3> tolerances{0.0, 1e-12, 1e-9};
    int merged_groups = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const Built b = build_polynomial(rng);
        const double tol = tolerances[trial % 3];
        const RealRootList got = real_roots(b.coefficients, tol);
        const std::string context = describe(b, got, tol);

        ASSERT_LE(got.size(), 4u) << context;
        std::uint32_t total = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_GE(got[i].multiplicity, 1u) << context;
            ASSERT_TRUE(std::isfinite(got[i].value)) << context;
            if (i > 0) {
                ASSERT_LT(got[i - 1].value, got[i].value) << context;
            }
            total += got[i].multiplicity;
        }
        ASSERT_LE(total, static_cast<std::uint32_t>(b.degree)) << context;
        // Every true real root is accounted for, in order: a found root of
        // multiplicity m stands for the next m true roots.
        ASSERT_EQ(total, b.real_roots.size()) << context;
        std::size_t next = 0;
        for (const RealRoot& r : got) {
            const double lo = b.real_roots[next];
            const double hi = b.real_roots[next + r.multiplicity - 1];
            // A merged group is one that the tolerance or the rounding of the
            // coefficients cannot resolve; never roots far apart.
            const double mid = 0.5 * (lo + hi);
            ASSERT_LE(0.5 * (hi - lo), (std::fabs(mid) + 1.0) * tol + 8.0 * rounding_displacement(b, lo, hi))
                << context;
            if (hi != lo) ++merged_groups;
            // Exact multiple roots come back whole: all copies in one group.
            ASSERT_TRUE(next == 0 || b.real_roots[next - 1] != lo) << context;
            ASSERT_TRUE(next + r.multiplicity == b.real_roots.size() || b.real_roots[next + r.multiplicity] != hi)
                << context;
            // A lone simple root is polished to within a few units in the last
            // place of the root of the rounded polynomial.
            if (r.multiplicity == 1 && lo != 0.0) {
                const double ulp = std::nextafter(std::fabs(lo), kInf) - std::fabs(lo);
                ASSERT_LE(std::fabs(lo - r.value), 4.0 * ulp + 2.0 * rounding_displacement(b, lo, lo)) << context;
            }
            for (std::size_t k = next; k < next + r.multiplicity; ++k) {
                const double x = b.real_roots[k];
                const double allowed = (std::fabs(x) + 1.0) * 1e-9 + (hi - lo) + 4.0 * rounding_displacement(b, x, x);
                ASSERT_LE(std::fabs(x - r.value), allowed) << context;
            }
            next += r.multiplicity;
        }
    }
    // The generator produces clusters that some tolerance merges.
    EXPECT_GT(merged_groups, 0);
}

// The compensated Horner scheme unrolled for degrees 1 to 4 (which also
// serves the Newton polish, its value reused between steps) against the plain
// loop, case by case and bit for bit.

bool same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// CompHorner (Graillat, Langlois and Louvet), the derivative by plain Horner
// alongside.
CompensatedValue comp_horner(std::span<const double> a, double x) {
    std::size_t i = a.size() - 1;
    double s = a[i];  // the Horner sum
    double c = 0.0;   // the Horner sum of its rounding errors
    double d = a[i];  // the derivative
    while (i-- > 0) {
        const auto [product, pi] = two_product(s, x);
        const auto [sum, sigma] = two_sum(product, a[i]);
        s = sum;
        c = c * x + (sigma + pi);
        if (i > 0) d = d * x + s;
    }
    return {s + c, d};
}

class RootSolverPaths : public ::testing::TestWithParam<PolynomialFamily> {};

// Every degree from 1 to 6 (5 and 6 on the general loop), at the
// polynomial's roots, at random points and at points far out.
TEST_P(RootSolverPaths, CompensatedHornerMatchesThePlainLoop) {
    SampleSource source(12345);
    for (int i = 0; i < 50; ++i) {
        const Quartic q = GetParam().draw(source);
        std::vector<double> c(q.begin(), q.end());
        c.push_back(source.uniform(-1, 1));
        c.push_back(source.uniform(-1, 1));
        std::vector<double> points{source.uniform(-3, 3), std::ldexp(source.uniform(-1, 1), 40), 0.0};
        for (const reference::Complex& z : reference::polynomial_roots(std::span<const double>(q))) {
            points.push_back(static_cast<double>(z.real()));
        }
        for (std::size_t n = 1; n <= 6; ++n) {
            const std::span<const double> a(c.data(), n + 1);
            for (double x : points) {
                const CompensatedValue got = compensated_horner(a, x);
                const CompensatedValue want = comp_horner(a, x);
                EXPECT_TRUE(same(got.value, want.value) && same(got.derivative, want.derivative))
                    << GetParam().name << " case " << i << ", degree " << n << ", x = " << x << ": value " << got.value
                    << " and slope " << got.derivative << " where the plain loop has " << want.value << " and "
                    << want.derivative;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, RootSolverPaths, ::testing::ValuesIn(POLYNOMIAL_FAMILIES), ParamName{});

}  // namespace
}  // namespace tavrilon
