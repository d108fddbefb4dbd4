#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "math/bernstein_bracket.hpp"
#include "math/newton_min_1d.hpp"
#include "param_name.hpp"
#include "test_support.hpp"
#include "values/internal_failure.hpp"

namespace tavrilon {
namespace {

using testing_support::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Call {
    double start;
    double lower;
    double upper;
};

std::vector<Call> bracket_calls(const std::vector<double>& c, double tol, std::uint32_t depth = 0, double a = 0.0,
                                double b = 1.0) {
    std::vector<Call> calls;
    bernstein::bracket<24>(c, depth, [&](double s, double lo, double hi) { calls.push_back({s, lo, hi}); }, a, b, tol);
    return calls;
}

double binomial(int n, int k) {
    double r = 1.0;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// Bernstein coefficients on [0, 1] of the polynomial with power coefficients a
// (lowest degree first).
std::vector<double> bernstein_from_power(const std::vector<double>& a) {
    const int n = static_cast<int>(a.size()) - 1;
    std::vector<double> c(a.size(), 0.0);
    for (int k = 0; k <= n; ++k) {
        for (int i = 0; i <= k; ++i) c[k] += binomial(k, i) / binomial(n, i) * a[i];
    }
    return c;
}

// Power coefficients of sign · prod (s - r).
std::vector<double> from_roots(const std::vector<double>& roots, double sign) {
    std::vector<double> p{sign};
    for (double r : roots) {
        std::vector<double> q(p.size() + 1, 0.0);
        for (std::size_t i = 0; i < p.size(); ++i) {
            q[i] -= r * p[i];
            q[i + 1] += p[i];
        }
        p = q;
    }
    return p;
}

double eval_power(const std::vector<double>& a, double s) {
    double v = 0.0;
    for (std::size_t i = a.size(); i-- > 0;) v = v * s + a[i];
    return v;
}

struct BracketCase {
    std::string name;
    std::vector<double> coefficients;
    double tol;
    std::vector<Call> expected;
    friend void PrintTo(const BracketCase& c, std::ostream* os) { *os << c.name; }
};

class Bracket : public ::testing::TestWithParam<BracketCase> {};

TEST_P(Bracket, CallsInSearchOrder) {
    const BracketCase& c = GetParam();
    const std::vector<Call> calls = bracket_calls(c.coefficients, c.tol);
    ASSERT_EQ(calls.size(), c.expected.size());
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_DOUBLE_EQ(calls[k].start, c.expected[k].start) << k;
        EXPECT_EQ(calls[k].lower, c.expected[k].lower) << k;
        EXPECT_EQ(calls[k].upper, c.expected[k].upper) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Bracket,
    ::testing::Values(
        BracketCase{"one_rising_change", {-1.0, 1.0}, 0.0, {{0.5, 0.0, 1.0}}},
        BracketCase{"one_falling_change", {1.0, -1.0}, 0.0, {}},
        BracketCase{"insignificant_middle_skipped", {-1.0, 0.0, 1.0}, 0.1, {{0.5, 0.0, 1.0}}},
        // Crossing between c_0 and c_2 (c_1 insignificant): theta = 3/4, l = 1.5/3.
        BracketCase{"polygon_crossing_between_significant", {-3.0, 0.05, 1.0, 1.0}, 0.1, {{0.5, 0.0, 1.0}}},
        BracketCase{"all_insignificant", {0.05, -0.05, 0.1, -0.1}, 0.1, {}},
        BracketCase{"no_change", {1.0, 2.0, 0.5}, 0.0, {}}, BracketCase{"empty", {}, 0.0, {}},
        // Middle value -1/8: no middle call; the left half (-2, -1/2, -1/4, -1/8)
        // has no change, the right half (-1/8, 0, 0, 1) one.
        BracketCase{"three_changes_subdivided", {-2.0, 1.0, -1.0, 1.0}, 0.0, {{0.5 + 0.5 * (1.0 / 9.0), 0.5, 1.0}}},
        // Value exactly 0 at the middle, reached from below: reported once; the
        // halves (-1, 0, 0, 0) and (0, 0, 0, 1) add nothing.
        BracketCase{"vanishing_middle_rising", {-1.0, 1.0, -1.0, 1.0}, 0.0, {{0.5, 0.25, 0.75}}},
        // Value exactly 0 at the middle, left of it positive: a maximum of the
        // caller's distance, not reported. The halves (-1, 1, 1/2, 0) and
        // (0, -1/2, -1, 1) each bracket one rising change.
        BracketCase{
            "vanishing_middle_falling", {-1.0, 3.0, -3.0, 1.0}, 0.0, {{1.0 / 12.0, 0.0, 0.5}, {11.0 / 12.0, 0.5, 1.0}}},
        BracketCase{"nan_is_insignificant", {-1.0, kNaN, 1.0}, 0.0, {{0.5, 0.0, 1.0}}},
        BracketCase{"infinite_is_significant", {-1.0, kInf, 1.0}, 0.0, {{0.0, 0.0, 1.0}}}),
    testing_support::ParamName());

// Bernstein coefficients of (C(t) - P)·C'(t) for the quadratic Bezier C with
// poles (-1, 1), (0, -1), (1, 1), that is the parabola y = x^2 with x = 2t - 1:
// the product of a degree-2 and a degree-1 Bernstein form.
std::vector<double> distance_derivative(double px, double py) {
    const double poles[3][2] = {{-1.0, 1.0}, {0.0, -1.0}, {1.0, 1.0}};
    std::vector<double> g(4, 0.0);
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 1; ++j) {
            const double q0 = poles[i][0] - px;
            const double q1 = poles[i][1] - py;
            const double d0 = 2.0 * (poles[j + 1][0] - poles[j][0]);
            const double d1 = 2.0 * (poles[j + 1][1] - poles[j][1]);
            g[i + j] += binomial(2, i) * binomial(1, j) / binomial(3, i + j) * (q0 * d0 + q1 * d1);
        }
    }
    return g;
}

TEST(Bracket, VanishingMiddleDirectionOnADistanceDerivative) {
    // From (0, 0.86), beyond the radius of curvature 0.5 at the vertex, t = 0.5
    // is a maximum of the distance; the minima are at x = ±0.6, t = 0.2 and 0.8.
    const double py = 0.86;
    const auto objective = [&](double t) {
        const double x = 2.0 * t - 1.0;
        const double dy = x * x - py;
        return Jet1D{0.5 * (x * x + dy * dy), 2.0 * (x + 2.0 * x * dy), 4.0 * (1.0 + 2.0 * dy + 4.0 * x * x)};
    };
    std::vector<double> minima;
    bernstein::bracket<24>(
        distance_derivative(0.0, py), 0,
        [&](double s, double lo, double hi) {
            minima.push_back(newton_min_1d(objective, s, Bounds1D{lo, hi}, 100, 1e-14));
        },
        0.0, 1.0, 1e-12);
    ASSERT_EQ(minima.size(), 2u);
    EXPECT_NEAR(minima[0], 0.2, 1e-14);
    EXPECT_NEAR(minima[1], 0.8, 1e-14);

    // From (0, 0.3), inside the radius of curvature, t = 0.5 is the only
    // minimum: reported once, from the middle.
    const std::vector<Call> calls = bracket_calls(distance_derivative(0.0, 0.3), 1e-12);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].start, 0.5);
    EXPECT_EQ(calls[0].lower, 0.25);
    EXPECT_EQ(calls[0].upper, 0.75);
}

TEST(Bracket, VanishingMiddleIsReportedBeforeTheHalves) {
    // Roots 0.2, 0.35, 0.5, 0.65, 0.8, negative at 0: rising crossings at 0.2,
    // 0.5 (exactly the middle) and 0.8.
    const std::vector<double> c = bernstein_from_power(from_roots({0.2, 0.35, 0.5, 0.65, 0.8}, 1.0));
    const std::vector<Call> calls = bracket_calls(c, 1e-12);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].start, 0.5);  // the middle first
    EXPECT_LT(calls[1].upper, 0.5 + 1e-15);
    EXPECT_GE(calls[2].lower, 0.5);
}

TEST(Bracket, DepthLimitHandsTheIntervalOverWhole) {
    const std::vector<double> three_changes{-2.0, 1.0, -1.0, 1.0};
    const std::vector<Call> at_limit = bracket_calls(three_changes, 0.0, 40, 0.25, 0.75);
    ASSERT_EQ(at_limit.size(), 1u);
    EXPECT_EQ(at_limit[0].start, 0.5);
    EXPECT_EQ(at_limit[0].lower, 0.25);
    EXPECT_EQ(at_limit[0].upper, 0.75);
    // One level below the limit the halves are still searched; a half with a
    // single change is bracketed as usual at the limit.
    const std::vector<Call> below = bracket_calls(three_changes, 0.0, 39);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_DOUBLE_EQ(below[0].start, 0.5 + 0.5 * (1.0 / 9.0));
}

TEST(Bracket, CapacityIsAContract) {
    const std::vector<double> too_many(25, 1.0);
    EXPECT_THROW(bracket_calls(too_many, 0.0), InternalFailure);
    std::vector<double> full(80, 1.0);
    full[0] = -1.0;
    int calls = 0;
    bernstein::bracket<80>(full, 0, [&](double, double, double) { ++calls; }, 0.0, 1.0, 0.0);
    EXPECT_EQ(calls, 1);
}

TEST(Bracket, FindsEveryRisingCrossingOfRandomPolynomials) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        const int degree = 1 + trial % 12;
        // Distinct roots, some outside [0, 1], at least 0.02 apart.
        std::vector<double> roots;
        while (static_cast<int>(roots.size()) < degree) {
            const double r = unit(rng) * 1.4 - 0.2;
            if (std::all_of(roots.begin(), roots.end(), [&](double q) { return std::abs(q - r) >= 0.02; }) &&
                std::abs(r) > 1e-3 && std::abs(r - 1.0) > 1e-3) {
                roots.push_back(r);
            }
        }
        const double sign = trial % 2 == 0 ? 1.0 : -1.0;
        const std::vector<double> power = from_roots(roots, sign);
        const std::vector<double> c = bernstein_from_power(power);

        std::vector<double> rising;
        for (double r : roots) {
            if (r > 0.0 && r < 1.0 && eval_power(power, r - 1e-4) < 0.0 && eval_power(power, r + 1e-4) > 0.0) {
                rising.push_back(r);
            }
        }
        std::sort(rising.begin(), rising.end());

        const std::vector<Call> calls = bracket_calls(c, 1e-14);
        ASSERT_EQ(calls.size(), rising.size()) << "trial " << trial;
        for (std::size_t k = 0; k < calls.size(); ++k) {
            // Calls come left to right; each interval holds its crossing and the start.
            EXPECT_LE(calls[k].lower, rising[k]) << "trial " << trial;
            EXPECT_GE(calls[k].upper, rising[k]) << "trial " << trial;
            EXPECT_LE(calls[k].lower, calls[k].start);
            EXPECT_LE(calls[k].start, calls[k].upper);
        }
    }
}

}  // namespace
}  // namespace tavrilon
